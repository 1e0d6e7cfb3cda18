#!/usr/bin/env python3
"""An independent model of a key graph's evaluation, rounding to single
precision after each step as the engine's F32 arithmetic does. Prints one
case a line, every number as a hex float:

  maxTime minValue maxValue defaultValue repeat scale n t0 v0 ... time expected

The graph is built with setBounds, then the keys are added, then the repeat
count and the value scale are set. usage: graphModel.py [CASES]"""
import math
import random
import struct
import sys

EPS = struct.unpack("f", struct.pack("f", 0.0001))[0]


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


class Graph:
    def __init__(self, max_time, min_value, max_value, default):
        self.max_time, self.min_value, self.max_value = max_time, min_value, max_value
        self.keys = [(0.0, default)]
        self.repeat = 1.0
        self.scale = 1.0

    def add(self, t, v):
        for i, (kt, _) in enumerate(self.keys):
            if kt == t:
                self.keys[i] = (t, v)
                return
            if kt > t:
                self.keys.insert(i, (t, v))
                return
        self.keys.append((t, v))

    def value(self, t):
        if math.isnan(t):
            t = 0.0
        if abs(t) < EPS or len(self.keys) < 2:
            return f32(self.keys[0][1] * self.scale)
        t = max(t, 0.0)
        t = min(t, self.max_time)
        p = math.fmod(f32(self.repeat * t), f32(self.max_time + EPS))
        last_t, last_v = self.keys[-1]
        if p >= last_t:
            return f32(last_v * self.scale)
        i = 0
        while self.keys[i][0] < p:
            i += 1
        kt, kv = self.keys[i]
        if abs(f32(kt - p)) < EPS or i == 0:
            return f32(kv * self.scale)
        bt, bv = self.keys[i - 1]
        d = f32(f32(p - bt) / f32(kt - bt))
        a = f32(f32(1.0 - d) * bv)
        b = f32(d * kv)
        return f32(f32(a + b) * self.scale)


def h(x):
    return float.hex(x)


def main():
    cases = int(sys.argv[1]) if len(sys.argv) > 1 else 400
    rng = random.Random(52)
    for _ in range(cases // 8):
        max_time = f32(rng.choice([1.0, 10.0, 1000.0, rng.uniform(0.5, 50.0)]))
        lo = f32(rng.uniform(-100.0, 0.0))
        hi = f32(rng.uniform(1.0, 100.0))
        default = f32(rng.uniform(lo, hi))
        g = Graph(max_time, lo, hi, default)
        keys = []
        for _ in range(rng.randint(0, 6)):
            t = f32(rng.uniform(-0.1 * max_time if rng.random() < 0.1 else 0.0, max_time))
            v = f32(rng.uniform(lo, hi))
            keys.append((t, v))
            g.add(t, v)
        repeat = float(rng.choice([0, 0, 1, 2, 3.5]))
        g.repeat = f32(repeat + 1.0)
        g.scale = f32(rng.choice([1.0, 0.0, 0.5, 2.25, rng.uniform(0.0, 4.0)]))
        times = [0.0, -3.0, f32(max_time * 2.0), max_time, float("nan"), EPS * 0.5]
        times += [f32(rng.uniform(0.0, max_time)) for _ in range(2)]
        times += [kt for kt, _ in keys[:2]]
        for t in times[:8]:
            fields = [max_time, lo, hi, default, repeat, g.scale, len(keys)]
            line = " ".join(h(x) if isinstance(x, float) else str(x) for x in fields)
            line += "".join(" %s %s" % (h(kt), h(kv)) for kt, kv in keys)
            print(line, h(t), h(g.value(t)))


if __name__ == "__main__":
    main()
