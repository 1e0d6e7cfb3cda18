#!/usr/bin/env python3
"""Moves quantised and packed independently of the engine, single precision
through struct. One line per case:
  name hexbits yaw pitch roll x y z buttons
where hexbits is the packed move (bits least significant first, as the
engine's bit streams write them) and the floats are the f32 bit patterns of
what unpack must give."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "net"))
import netdriver as nd  # noqa: E402


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def bits_of(v):
    return struct.unpack("<I", struct.pack("<f", v))[0]


LIMIT = f32(3.141575)


def q_angle(a):
    a = f32(a)
    if not math.isfinite(a):
        a = 0.0
    a = min(max(a, -LIMIT), LIMIT)
    return int(a * 10430.378350470453) & 0xFFFF  # int() truncates toward zero


def q_axis(v):
    v = f32(v)
    if not math.isfinite(v):
        v = 0.0
    if v <= -1.0:
        return 0
    if v >= 1.0:
        return 32768
    return int(f32(f32(f32(v + 1.0) + f32(2.0 ** -15)) * 16384.0))


def angle(word):
    s = word - 0x10000 if word & 0x8000 else word
    return f32(s * 9.587379924285257e-05)


def axis(word):
    return f32(f32(word - 16384) * 6.103515625e-05)


def buttons(prev, cur, free_look):
    b = 0
    for i in range(6):
        if cur[i] & 1 or (prev[i] % 2 == 0 and prev[i] != cur[i]):
            b |= 1 << i
    return b | (64 if free_look else 0)


# name: x, y, z, yaw, pitch, roll, (previous trigger counts, current), free look
NAN = float("nan")
CASES = [
    ("neutral", 0, 0, 0, 0, 0, 0, ([0] * 6, [0] * 6), False),
    ("half", 0.5, -0.5, 0.25, 0, 0, 0, ([0] * 6, [0] * 6), False),
    ("ends", -1, 1, -2.5, 0, 0, 0, ([0] * 6, [0] * 6), False),
    ("yaw4", 0, 0, 0, 4.0, -4.0, 1.5, ([0] * 6, [0] * 6), False),
    ("yawMinus1", 0, 0, 0, -1.0, 0.001, -3.0, ([0] * 6, [0] * 6), False),
    ("tapped", 0, 0, 0, 0, 0, 0, ([2, 0, 1, 3, 0, 0], [4, 1, 2, 3, 0, 0]), False),
    ("freeLook", 0.1, 0.2, 0.3, 0.1, 0.2, 0.3, ([0] * 6, [1] * 6), True),
    ("nan", NAN, 0.75, NAN, NAN, 0.5, NAN, ([0] * 6, [0] * 6), False),
    ("inf", float("inf"), float("-inf"), 0, float("inf"), 0, 0, ([0] * 6, [0] * 6), False),
]


def main():
    for name, x, y, z, yaw, pitch, roll, (prev, cur), free in CASES:
        pyaw, ppitch, proll = q_angle(yaw), q_angle(pitch), q_angle(roll)
        px, py, pz = q_axis(x), q_axis(y), q_axis(z)
        b = buttons(prev, cur, free)
        w = nd.BitWriter()
        for word in (pyaw, ppitch, proll):
            if w.flag(word != 0) and word:
                w.int(word, 16)
        for word in (px, py, pz):
            w.int(word, 16)
        w.u32(b)
        out = [angle(pyaw), angle(ppitch), angle(proll), axis(px), axis(py), axis(pz)]
        print(name, "".join(str(bit) for bit in w.bits), " ".join("%08x" % bits_of(v) for v in out), b)


main()
