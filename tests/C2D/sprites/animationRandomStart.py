#!/usr/bin/env python3
"""Computes, on its own, the start time of a random-start animation played
first in a fresh program: the first draw of the 2D scene code's generator
(a Park-Miller generator seeded with the second value of the default seed
sequence; the first seeds the script generator), scaled as the controller
scales it, in single precision.

usage: animationRandomStart.py ANIMATION_TIME TRANSCRIPT
Checks that TRANSCRIPT holds the line "random start time: T, frame F" with
T and F as computed for an animation of ten frames; exits 1 otherwise."""
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def default_seeds():
    value = 0x5208DD0D
    while True:
        value = (((value * 22695477 + 1) & 0xFFFFFFFF) >> 16) & 0x7FFF
        yield value


def park_miller(state):
    return state * 16807 % 0x7FFFFFFF


def main():
    total = f32(float(sys.argv[1]))
    seeds = default_seeds()
    next(seeds)  # the script generator
    scene_seed = next(seeds)
    draw = park_miller(scene_seed)
    r = f32(f32(float(draw)) * 2.0 ** -31)
    time = f32(r * f32(f32(0.999) * total))
    frame = int(f32(time / f32(total / 10)))
    expected = "random start time: %g, frame %d" % (time, frame)
    with open(sys.argv[2]) as transcript:
        lines = [line.rstrip() for line in transcript]
    if expected not in lines:
        print("missing: " + expected)
        return 1
    print("found: " + expected)
    return 0


if __name__ == "__main__":
    sys.exit(main())
