#!/usr/bin/env python3
"""The driving model's two steps as the game's rules state them, in Python
with f32 rounding through struct, run on edge cases and random records.
Writes drivingCases.inc, the table the C++ test compares with.

usage: driving-oracle.py > drivingCases.inc"""
import math
import random
import struct


def f(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def trunc_abs(x):
    return float(abs(int(x)))


FIELDS_IN = ["throttle", "acceleration", "steer", "topSpeed", "slideGain", "slide", "drift", "slideLimit",
             "slideDamping", "bounceX", "bounceY", "steerInput", "steerReturn", "steerLimit"]
FLAGS = ["accelerate", "brake", "turnA", "turnB", "touchSteer"]


def control(k, step=1.0):
    A, T, S = k["acceleration"], k["throttle"], k["steer"]
    if k["accelerate"] and not k["brake"] and T >= 0:
        T = f(T + f(A * step))
        if T > 1:
            T = 1.0
    elif k["brake"] and not k["accelerate"] and T <= 0:
        T = f(T - f(A * step))
        if T < -0.5:
            T = -0.5
    else:
        if T < f(-0.01):
            T = f(T + f(f(0.01) * step))
        elif T > f(0.01):
            T = f(T - f(f(0.01) * step))
        else:
            T = 0.0
    if not k["turnA"] and not k["turnB"]:
        R = k["steerReturn"]
        if S < -R:
            S = f(S + f(R * step))
        elif S > R:
            S = f(S - f(R * step))
        else:
            S = 0.0
    else:
        S = f(S + k["steerInput"]) if k["touchSteer"] else k["steerInput"]
        # The limit grows with speed backwards as forwards.
        L = f(k["steerLimit"] * abs(T))
        if S < -L:
            S = -L
        if S > L:
            S = L
    k["throttle"], k["steer"] = T, S


def drive(k, rotation, scale):
    A, T, S = k["acceleration"], k["throttle"], k["steer"]
    if k["accelerate"] and not k["brake"] and T >= 0:
        T = f(T + f(A * 0.5))
        if T > 1:
            T = 1.0
    elif k["brake"] and not k["accelerate"] and T < 0:
        T = f(T - f(A * 4))
        if T < -0.5:
            T = -0.5
    else:
        if T < -A:
            T = f(T + f(A * 0.5))
        elif T > A:
            T = f(T - f(A * 0.5))
        else:
            T = 0.0
    if k["turnA"] or k["turnB"]:
        U = k["steerInput"]
        K = 5000.0 if T > 0 else 500.0
        num = f(f(U * K) * U)
        g = num / (abs(T) + 0.25)
        S = f(S + g) if k["turnB"] else f(S - g)
        if S < -500:
            S = -500.0
        if S > 500:
            S = 500.0
    else:
        R = k["steerReturn"]
        if S < -R:
            S = f(S + R)
        elif S > R:
            S = f(S - R)
        else:
            S = 0.0
        d = k["drift"]
        if d < -0.1:
            k["drift"] = f(d + 0.1)
        elif d > 0.1:
            k["drift"] = f(d - 0.1)
        else:
            k["drift"] = 0.0
    a = f(rotation * math.pi / 180.0)
    sa, ca = f(math.sin(a)), f(math.cos(a))
    V = f(k["topSpeed"] * T)
    Fx, Fy = f(sa * V), -f(ca * V)
    for b in ("bounceX", "bounceY"):
        k[b] = f(k[b] - f(k[b] / 10.0))
        if abs(k[b]) < f(0.1):
            k[b] = 0.0
    flen = f(math.sqrt(f(f(Fx * Fx) + f(Fy * Fy))))
    # Backing up, the turn is mirrored, as a car's is.
    Y = -S if T < 0 else S
    t = f(f(trunc_abs(T) * T) - 0.25)
    if t < 0:
        t = 0.0
    k["slide"] = f(f(f(trunc_abs(S) * f(k["slideGain"] * flen)) * t) + k["slide"])
    if k["slide"] > f(2 * k["slideLimit"]):
        k["slide"] = f(2 * k["slideLimit"])
    if k["slide"] > 0.25:
        k["slide"] = f(k["slide"] - f(k["slideDamping"] * k["slide"]))
    else:
        k["slide"] = 0.0
    k["drift"] = f(k["drift"] + (-f(k["slide"] / 10.0) if S > 0 else f(k["slide"] / 10.0)))
    if k["drift"] > k["slide"]:
        k["drift"] = k["slide"]
    elif k["drift"] < -k["slide"]:
        k["drift"] = -k["slide"]
    vx = f(f(f(f(ca * k["drift"]) + Fx) + k["bounceX"]) * scale)
    vy = f(f(f(f(sa * k["drift"]) + Fy) + k["bounceY"]) * scale)
    k["slideShown"] = k["slide"]
    k["throttle"], k["steer"] = T, S
    return vx, vy, Y


def base(**kw):
    k = {n: 0.0 for n in FIELDS_IN}
    k.update({n: 0 for n in FLAGS})
    k["slideShown"] = 0.0
    k.update(acceleration=f(0.1), topSpeed=f(8), slideGain=f(0.05), slideLimit=f(3), slideDamping=f(0.1),
             steerReturn=f(0.2), steerLimit=f(2.5))
    for name, value in kw.items():
        k[name] = f(value) if name in FIELDS_IN else value
    return k


def cases():
    out = [
        ("accelerate from rest", base(accelerate=1), 0, 1, 1),
        ("accelerate near the top", base(accelerate=1, throttle=0.97), 0, 1, 1),
        ("released at 0.5", base(throttle=0.5), 0, 1, 1),
        ("brake from rest", base(brake=1, acceleration=0.05), 0, 1, 1),
        ("brake at the floor", base(brake=1, throttle=-0.45, acceleration=0.05), 0, 1, 1),
        ("accelerate while reversing", base(accelerate=1, throttle=-0.3), 0, 1, 1),
        ("reverse turning A", base(brake=1, throttle=-0.3, turnA=1, steerInput=0.1), 30, 1, 1),
        ("reverse turning B", base(brake=1, throttle=-0.3, turnB=1, steerInput=0.1), 30, 1, 1),
        ("turning A at a standstill", base(turnA=1, steerInput=0.14), 90, 1, 1),
        ("turning B at a standstill", base(turnB=1, steerInput=0.14), 90, 1, 1),
        ("slide at full throttle", base(accelerate=1, throttle=1, turnB=1, steerInput=0.15, steer=40), 90, 1, 1),
        ("no slide below full", base(accelerate=1, throttle=0.9, turnB=1, steerInput=0.15, steer=40), 90, 1, 1),
        ("slide with small steer", base(accelerate=1, throttle=1, steer=0.5, slide=0.2), 0, 1, 1),
        ("steering returns", base(steer=1.0), 45, 1, 1),
        ("steering returns to 0", base(steer=0.3), 45, 1, 1),
        ("drift relaxes", base(drift=0.35, slide=1.0), 10, 1, 1),
        ("bounce decays", base(bounceX=2, bounceY=-3), 0, 1, 1),
        ("bounce snaps to 0", base(bounceX=0.105, bounceY=-0.1), 0, 1, 1),
        ("no sprite", base(accelerate=1, throttle=0.3, turnB=1, steerInput=0.1), 0, 1, 0),
        # Braking from rest with A = 0.05 reaches T = -0.25 in the drive step.
        ("gain at T = -0.25", base(brake=1, acceleration=0.05, turnB=1, steerInput=0.1), 0, 1, 1),
        ("zero input at T = -0.25", base(brake=1, acceleration=0.05, turnA=1, steerInput=0.0, steer=7,
                                         touchSteer=1), 0, 1, 1),
        ("touch steering", base(accelerate=1, throttle=0.5, turnA=1, touchSteer=1, steer=0.2, steerInput=-0.1), 270, 1.5, 1),
        ("speed scale", base(accelerate=1, throttle=0.6), 135, 0.7, 1),
    ]
    rng = random.Random(20261215)
    for i in range(200):
        k = base()
        for n in FIELDS_IN:
            k[n] = f(rng.uniform(-1, 1))
        k["throttle"] = f(rng.choice([rng.uniform(-0.5, 1), 1.0, 0.0, -0.25, -0.5]))
        k["acceleration"] = f(rng.uniform(0, 0.2))
        k["topSpeed"] = f(rng.uniform(0, 12))
        k["steer"] = f(rng.uniform(-600, 600))
        k["slide"] = f(rng.uniform(0, 4))
        k["slideLimit"] = f(rng.uniform(0, 3))
        k["slideDamping"] = f(rng.uniform(0, 1))
        k["slideGain"] = f(rng.uniform(0, 0.2))
        k["drift"] = f(rng.uniform(-2, 2))
        k["bounceX"], k["bounceY"] = f(rng.uniform(-3, 3)), f(rng.uniform(-3, 3))
        k["steerInput"] = f(rng.uniform(-0.3, 0.3))
        k["steerReturn"], k["steerLimit"] = f(rng.uniform(0, 0.5)), f(rng.uniform(0, 3))
        for n in FLAGS:
            k[n] = rng.randint(0, 1)
        out.append(("random %d" % i, k, f(rng.uniform(-720, 720)), f(rng.uniform(0.5, 2)), rng.randint(0, 5) != 0))
    return out


def num(x):
    return repr(float(x)) + "f" if x == x else "NAN"


def main():
    print("// Written by tests/kart/driving-oracle.py: the driving model's two steps")
    print("// computed from the rules with f32 rounding. Do not edit.")
    for name, k, rotation, scale, sprite in cases():
        before = dict(k)
        control(k)
        if sprite:
            vx, vy, yaw = drive(k, rotation, scale)
        else:
            vx = vy = yaw = 0.0
        ins = ", ".join(num(before[n]) for n in FIELDS_IN) + ", " + ", ".join(str(before[n]) for n in FLAGS)
        outs = ", ".join(num(k[n]) for n in ("throttle", "steer", "slide", "slideShown", "drift", "bounceX",
                                             "bounceY"))
        print('{"%s", {%s}, %s, %s, %d, {%s, %s, %s, %s}},' % (name, ins, num(rotation), num(scale), int(sprite),
                                                               outs, num(vx), num(vy), num(yaw)))


if __name__ == "__main__":
    main()
