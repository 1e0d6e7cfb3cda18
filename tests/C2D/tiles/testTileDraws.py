#!/usr/bin/env python3
"""Computes, on its own, the seed of the 2D scene code's generator (the
second value of the default seed sequence; the first seeds the script
generator) and the first four draws a fresh test tile takes from it: phase,
blue, green, red, each randI() x 2^-31 in single precision.

usage: testTileDraws.py [--check FILE]
Prints "seed phase blue green red"; with --check, exits 1 unless FILE holds
exactly those values."""
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def default_seeds():
    value = 0x5208DD0D
    while True:
        value = (((value * 22695477 + 1) & 0xFFFFFFFF) >> 16) & 0x7FFF
        yield value


def main():
    seeds = default_seeds()
    next(seeds)  # the script generator
    seed = next(seeds)
    state = seed
    draws = []
    for _ in range(4):
        state = state * 16807 % 0x7FFFFFFF
        draws.append(f32(f32(float(state)) * 2.0 ** -31))
    line = "%d %s" % (seed, " ".join("%.9g" % d for d in draws))
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as held:
            text = held.read().split()
        if [float(w) for w in text] != [float(w) for w in line.split()]:
            print("expected: " + line + "\nheld:     " + " ".join(text))
            return 1
        return 0
    print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
