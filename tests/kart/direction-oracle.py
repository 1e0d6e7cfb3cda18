#!/usr/bin/env python3
"""The direction-frame selection of rotate3D sprites as the game's rules state
it (with the full normalisation of the angle, the floating-point 180 / q, the
counter reset at or past its limit, and nothing picked for q = 0 or an angle
that is not finite), f32 rounding through struct. Writes directionCases.inc.

usage: direction-oracle.py > directionCases.inc"""
import math
import random
import struct


def f(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def div(a, b):
    if b == 0:
        return math.nan if a == 0 or math.isnan(a) else math.copysign(math.inf, a)
    return a / b


def length(x, y):
    return f(math.sqrt(f(f(x * x) + f(y * y))))


def select(c, p, g, cam_rot, parent_rot, s):
    gl = length(*g)
    k = f(div(f(length(*c) * length(*p)), f(gl * gl)))
    h = f(math.atan2(f(c[0] - p[0]), f(c[1] - p[1])) * 180.0 / math.pi)
    hk = h * k if math.isfinite(k) else (math.nan if h == 0 else h * k)
    a = f(f(f(hk) - cam_rot) + parent_rot)
    if not math.isfinite(a):
        return None
    if a < 0 or a >= 360:
        a = f(math.fmod(a, 360.0))
        if a < 0:
            a = f(a + 360.0)
        if a >= 360:
            a = 0.0
    if s["step"] == 0:
        s["step"] = 1
    q = int(s["frames"] / s["step"])  # integer division toward zero
    if q == 0:
        return None
    v = f(a / f(180.0 / q))
    r = math.floor(v + 0.5) if v > 0 else math.ceil(v - 0.5)
    i = int(s["step"] * r)
    if s["frameStep"] != 0 and math.fmod(i, s["frameStep"]) != 0:
        i = i + s["frameStep"] - int(math.fmod(i, s["frameStep"]))
    flip = a > 180
    if flip:
        i = 2 * s["frames"] - i
    if s["toggle"]:
        s["counter"] += 1
    s["toggle"] = not s["toggle"]
    i = min(i, s["frames"] - s["step"])
    if s["pingPong"]:
        if s["counter"] >= 2 * s["step"]:
            s["counter"] = 0
        e = 2 * s["step"] - s["counter"] - 1 if s["counter"] >= s["step"] else s["counter"]
        frame = i + e
    else:
        if s["counter"] >= s["step"]:
            s["counter"] = 0
        frame = i + s["counter"]
    return frame, flip


def cases():
    out = []
    # The rules' own cases: viewing angle 90 gives 25; 270 gives 25 flipped.
    # With the camera at the origin k is 0, so the angle is the parent's rotation.
    for rot in (0.0, 90.0, 180.0, 270.0, 359.0, 450.0, -90.0, 3.6, 1.7, 1.8, 178.2):
        out.append(("rotation %g" % rot, (0.0, 0.0), (5.0, 5.0), (48.0, 48.0), 0.0, rot, 1, 50, 0, 0))
    out.append(("zero ground", (1.0, 1.0), (2.0, 2.0), (0.0, 0.0), 0.0, 0.0, 1, 50, 0, 0))
    out.append(("q is 0", (0.0, 0.0), (5.0, 5.0), (48.0, 48.0), 0.0, 90.0, 2, 1, 0, 0))
    out.append(("step 0", (0.0, 0.0), (5.0, 5.0), (48.0, 48.0), 0.0, 90.0, 0, 50, 0, 0))
    out.append(("duck step 2 ping-pong", (0.0, 0.0), (5.0, 5.0), (48.0, 48.0), 0.0, 90.0, 2, 50, 1, 1))
    out.append(("duck step 2", (0.0, 0.0), (5.0, 5.0), (48.0, 48.0), 0.0, 97.0, 2, 50, 1, 0))
    out.append(("frame step 4", (0.0, 0.0), (5.0, 5.0), (48.0, 48.0), 0.0, 97.0, 1, 50, 4, 0))
    out.append(("large k", (40.0, 30.0), (-35.0, 20.0), (8.0, 8.0), 10.0, 20.0, 1, 50, 0, 0))
    rng = random.Random(47)
    for n in range(150):
        out.append(("random %d" % n, (f(rng.uniform(-60, 60)), f(rng.uniform(-60, 60))),
                    (f(rng.uniform(-60, 60)), f(rng.uniform(-60, 60))),
                    (f(rng.choice([48.0, 24.0, rng.uniform(1, 100)])), f(rng.uniform(1, 100))),
                    f(rng.uniform(-400, 400)), f(rng.uniform(-400, 400)), rng.choice([1, 1, 2, 3]),
                    rng.choice([50, 50, 25, 10]), rng.choice([0, 0, 1, 2, 3]), rng.randint(0, 1)))
    return out


def num(x):
    return repr(float(x)) + "f"


def main():
    print("// Written by tests/kart/direction-oracle.py. Do not edit.")
    for name, c, p, g, cam, par, step, frames, fstep, pp in cases():
        s = {"step": step, "frames": frames, "frameStep": fstep, "pingPong": pp, "counter": 0, "toggle": False}
        results = []
        for _ in range(5):
            r = select(c, p, g, f(cam), f(par), s)
            results.append("{%d, %d, %d}" % ((1, r[0], int(r[1])) if r else (0, 0, 0)))
        print('{"%s", {%s, %s}, {%s, %s}, {%s, %s}, %s, %s, %d, %d, %d, %d, {%s}},' % (
            name, num(c[0]), num(c[1]), num(p[0]), num(p[1]), num(g[0]), num(g[1]), num(cam), num(par), step,
            frames, fstep, pp, ", ".join(results)))


if __name__ == "__main__":
    main()
