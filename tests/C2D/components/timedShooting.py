#!/usr/bin/env python3
"""Computes, on its own, when a timer shooter fires after setRandomSeed:
a Park-Miller generator (multiplier 16807, modulus 2^31 - 1) seeded with the
seed, each draw scaled to [0, 1) in single precision; the first shot comes at
the start delay after entering the scene, and each shot sets the next time to
r * (hi - lo) + lo + now, summed in single precision and truncated, with
lo and hi the rate less and plus the variance, in milliseconds. The scene
ticks every 16 ms of simulation time.

usage: timedShooting.py SEED RATE VARIANCE START_DELAY TRANSCRIPT
Checks that the "timed shot at N ms" lines of TRANSCRIPT are exactly the
computed shots up to the last one listed, that at least three are listed,
and that every interval after the first shot lies within the rate's bounds;
exits 1 otherwise."""
import struct
import sys

TICK_MS = 16


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class ParkMiller:
    def __init__(self, seed):
        self.state = seed

    def rand_f(self):
        self.state = self.state * 16807 % 0x7FFFFFFF
        return f32(f32(float(self.state)) * 2.0 ** -31)


def expected_shots(seed, rate, variance, delay, until):
    gen = ParkMiller(seed)
    lo = f32(f32(f32(rate) - f32(variance)) * 1000.0)
    hi = f32(f32(f32(rate) + f32(variance)) * 1000.0)
    next_fire = int(f32(0.0 + f32(f32(delay) * 1000.0)))
    shots = []
    now = 0
    while now <= until:
        now += TICK_MS
        if next_fire > now:
            continue
        r = gen.rand_f()
        next_fire = int(f32(f32(f32(r * f32(hi - lo)) + lo) + now))
        shots.append(now)
    return [t for t in shots if t <= until], lo, hi


def main():
    seed, rate, variance, delay = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    with open(sys.argv[5]) as transcript:
        listed = [int(line.split()[3]) for line in transcript if line.startswith("timed shot at ")]
    if len(listed) < 3:
        print("too few timed shots listed: %s" % listed)
        return 1
    computed, lo, hi = expected_shots(seed, rate, variance, delay, listed[-1])
    if listed != computed:
        print("listed:   %s\ncomputed: %s" % (listed, computed))
        return 1
    gaps = [b - a for a, b in zip(listed, listed[1:])]
    if not all(lo <= gap <= hi + TICK_MS for gap in gaps):
        print("intervals out of bounds: %s" % gaps)
        return 1
    print("shots at %s ms, intervals %s" % (listed, gaps))
    return 0


if __name__ == "__main__":
    sys.exit(main())
