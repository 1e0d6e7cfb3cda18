#!/usr/bin/env python3
"""A networked kart's velocity correction and frame smoothing as the game's
rules state them, in Python with f32 rounding through struct. Writes
netKartCases.inc, the tables the C++ test compares with.

usage: netkart-oracle.py > netKartCases.inc"""
import math
import random
import struct


def f(x):
    if math.isinf(x) or math.isnan(x):
        return x
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def flen(v):
    return f(math.sqrt(f(f(v[0] * v[0]) + f(v[1] * v[1]))))


def angle_blend(a, b, t):
    if f(a - b) > 180:
        a = f(a - 360)
    elif f(b - a) > 180:
        a = f(a + 360)
    blended = f(f(f(1 - t) * b) + f(t * a))
    return f(math.fmod(blended, 360.0))


def correct(dt, v0, w0, sv, sw, v1, w1):
    """First update (v0, w0) applied at once, then the tick delta dt, the
    sprite's motion sv, sw by its physics, then the next update (v1, w1)."""
    applied, applied_w = v0, w0
    prev = flen(sv)
    corr_w = sw
    o = (f(applied[0] * dt), f(applied[1] * dt))
    c = (f(v1[0] - o[0]), f(v1[1] - o[1]))
    s = f(f(f(flen(v1) + prev) * 0.5) * f(0.032))
    q = 0.0 if s == 0 else f(flen(c) / s)
    if s == 0 or not q <= 3:
        steps = f(dt + 3)
    elif dt >= q:
        steps = dt
    else:
        steps = f(f(math.ceil(f(q - dt))) + dt)
    if dt != 0:
        fr = f(dt / steps)
        applied = (f(f(c[0] * fr) + o[0]), f(f(c[1] * fr) + o[1]))
        applied_w = angle_blend(applied_w, w1, fr)
    n = int(math.floor(steps))
    delta = (0.0, 0.0)
    if n != 0:
        delta = (f(f(v1[0] - applied[0]) / n), f(f(v1[1] - applied[1]) / n))
        corr_w = w1
    return applied, applied_w, n, delta, corr_w


def advance(p, target, rot, trot, seconds, frames):
    """Frames of smoothing from blends of 0; the sprite keeps rotations
    within one turn."""
    pb = rb = 0.0
    for _ in range(frames):
        d = (f(p[0] - target[0]), f(p[1] - target[1]))
        sq = f(f(d[0] * d[0]) + f(d[1] * d[1]))
        e = abs(math.trunc(sq)) if math.isfinite(sq) else math.inf
        if e >= 0.02:
            if e > 1:
                p = target
            else:
                p = (f(p[0] + f(f(target[0] - p[0]) * pb)), f(p[1] + f(f(target[1] - p[1]) * pb)))
                pb = f(pb + seconds)
        a = abs(math.trunc(f(rot - trot)))
        if a >= 0.1:
            if e > 1:
                rot = f(math.fmod(trot, 360.0))
            else:
                rot = f(math.fmod(angle_blend(trot, rot, rb), 360.0))
                rb = f(rb + seconds)
    return p, rot


def num(x):
    if math.isinf(x):
        return "INFINITY" if x > 0 else "-INFINITY"
    return repr(float(x)) + "f"


def vec(v):
    return num(v[0]) + ", " + num(v[1])


def main():
    rng = random.Random(76)
    print("// Written by tests/kart/netkart-oracle.py: the velocity correction and")
    print("// the frame smoothing computed from the rules with f32 rounding. Do not edit.")
    print("#ifdef NETKART_CORRECTION_CASES")
    corrections = [
        ("no delta: at once", 0.0, (1.0, 0.0), 10.0, (1.0, 0.0), 10.0, (2.0, 0.0), 30.0),
        ("steady, small error", 1.0, (4.0, 0.0), 0.0, (4.0, 0.0), 0.0, (4.1, 0.0), 0.0),
        ("error well above the speed", 0.5, (1.0, 1.0), 20.0, (1.0, 1.0), 20.0, (30.0, -30.0), 350.0),
        ("from rest", 1.0, (0.0, 0.0), 0.0, (0.0, 0.0), 0.0, (0.0, 0.0), 0.0),
        ("starting from rest", 0.25, (0.0, 0.0), 0.0, (0.0, 0.0), 0.0, (3.0, 4.0), 5.0),
        ("error between", 0.75, (5.0, 0.0), 90.0, (5.0, 0.0), 90.0, (5.0, 0.2), 95.0),
        ("angles across 0", 1.0, (2.0, 2.0), 355.0, (2.0, 2.0), 355.0, (2.0, 2.1), 5.0),
        ("huge received speed", 1.0, (1.0, 0.0), 0.0, (1.0, 0.0), 0.0, (9000.0, 0.0), 0.0),
    ]
    for _ in range(6):
        v0 = (f(rng.uniform(-8, 8)), f(rng.uniform(-8, 8)))
        sv = (f(v0[0] + rng.uniform(-1, 1)), f(v0[1] + rng.uniform(-1, 1)))
        v1 = (f(sv[0] + rng.uniform(-0.2, 0.2)), f(sv[1] + rng.uniform(-0.2, 0.2)))
        corrections.append(("random", f(rng.choice([0.0, 0.03125, 0.5, 1.0, rng.random()])), v0,
                            f(rng.uniform(-300, 300)), sv, f(rng.uniform(-300, 300)), v1, f(rng.uniform(-300, 300))))
    for name, dt, v0, w0, sv, sw, v1, w1 in corrections:
        dt, w0, sw, w1 = f(dt), f(w0), f(sw), f(w1)
        v0, sv, v1 = (f(v0[0]), f(v0[1])), (f(sv[0]), f(sv[1])), (f(v1[0]), f(v1[1]))
        applied, applied_w, n, delta, corr_w = correct(dt, v0, w0, sv, sw, v1, w1)
        print('{"%s", %s, {%s}, %s, {%s}, %s, {%s}, %s, {%s}, %s, %d, {%s}, %s},' %
              (name, num(dt), vec(v0), num(w0), vec(sv), num(sw), vec(v1), num(w1),
               vec(applied), num(applied_w), n, vec(delta), num(corr_w)))
    print("#endif")
    print("#ifdef NETKART_SMOOTHING_CASES")
    smoothing = [
        ("error under 1: left", (0.5, 0.5), (0.0, 0.0), 10.0, 10.0),
        ("squared error 1: blended", (1.0, 0.5), (0.0, 0.0), 10.0, 10.0),
        ("squared error 2: snapped", (1.0, 1.0), (0.0, 0.0), 10.0, 10.0),
        ("rotation 0.9 off: left", (0.0, 0.0), (0.0, 0.0), 10.9, 10.0),
        ("rotation 1.5 off: blended", (0.0, 0.0), (0.0, 0.0), 11.5, 10.0),
        ("rotation across 0: blended", (0.0, 0.0), (0.0, 0.0), 359.0, 1.0),
        ("rotation snapped with the position", (2.0, 0.0), (0.0, 0.0), 40.0, 10.0),
        ("far from a huge target", (0.0, 0.0), (1e20, -1e20), 0.0, 0.0),
        ("at the edge of f32", (-3e38, 0.0), (3e38, 3e38), 0.0, 359.0),
        ("huge target, tiny error", (1e20, 0.0), (1e20, 0.0), 0.0, 0.0),
    ]
    for name, p, target, rot, trot in smoothing:
        p, target, rot, trot = (f(p[0]), f(p[1])), (f(target[0]), f(target[1])), f(rot), f(trot)
        seconds = f(0.25)
        out_p, out_rot = advance(p, target, rot, trot, seconds, 3)
        print('{"%s", {%s}, {%s}, %s, %s, %s, {%s}, %s},' %
              (name, vec(p), vec(target), num(rot), num(trot), num(seconds), vec(out_p), num(out_rot)))
    print("#endif")


if __name__ == "__main__":
    main()
