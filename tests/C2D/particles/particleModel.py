#!/usr/bin/env python3
"""An independent model of particle emission and integration: the emitter's
per-tick update, the drawing of a new particle's start values and the
integration step, with a Park-Miller generator seeded as the test seeds the
2D scene's one. Numbers are rounded to single precision after each step.

usage: particleModel.py SCENARIO

Prints the scenario's set-up (lines the test applies to the engine's objects):
  seed S / ticks N / effect px py rotation sx sy flipx flipy
  emitter key=value ...      (a new emitter with these settings)
  egraph NAME t v t v ...    (keys on the last emitter's graph)
  fgraph NAME t v ...        (keys on the effect's graph)
then "go", then for every tick "tick N", for every emitter "emitter I COUNT"
and one line per live particle from the newest to the oldest:
  lifetime age x y vx vy rotation sizex sizey speed spin r g b a v0x v0y v2x v2y
and at the end "rng STATE" (the generator's state)."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "particles"))
import graphTables  # noqa: E402
from graphModel import EPS, Graph, f32  # noqa: E402

DT = f32(0.016)
PI = f32(math.pi)
DEG = f32(PI / 180.0)
RAD = f32(180.0 / PI)


class Rng:
    def __init__(self, seed):
        self.state = seed

    def rand(self):
        self.state = self.state * 16807 % 2147483647
        return f32(float(self.state)) / 2147483648.0


RNG = Rng(1)


def uniform(a, b):
    return f32(f32(RNG.rand() * f32(b - a)) + a)


def between(a, b):
    if a == b:
        return a
    if a > b:
        a, b = b, a
    return uniform(a, b)


def clamp(v, g):
    if v > g.max_value:
        v = g.max_value
    if not v > g.min_value:
        v = g.min_value
    return v


def ev(base, var, t, scale=None):
    b = base.value(t)
    v = var.value(t)
    r = RNG.rand()
    value = f32(f32(b + f32(r * v)) - f32(v * 0.5))
    if scale is not None:
        value = f32(value * scale.value(t))
    return clamp(value, base)


EMITTER_GRAPHS, EFFECT_GRAPHS = graphTables.EMITTER_GRAPHS, graphTables.EFFECT_GRAPHS

def graphs(table):
    return {name: Graph(f32(mt), f32(lo), f32(hi), f32(d)) for name, mt, lo, hi, d in table}


class Effect:
    def __init__(self, px, py, rotation, sx, sy, flipx, flipy):
        self.pos = (f32(px), f32(py))
        self.rotation = f32(math.fmod(f32(rotation), 360.0))
        a = self.rotation
        if a == 0:
            self.m = (1.0, 0.0, 0.0, 1.0)
        else:
            if a < 0:
                a = f32(a + 360.0)
            theta = f32(f32(a * PI) / -180.0)
            c, s = f32(math.cos(theta)), f32(math.sin(theta))
            self.m = (c, s, -s, c)
        hx, hy = f32(f32(sx) * 0.5), f32(f32(sy) * 0.5)
        c = [(-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy)]
        if flipx:
            c = [c[1], c[0], c[3], c[2]]
        if flipy:
            c = [c[3], c[2], c[1], c[0]]
        self.corners = c
        self.g = graphs(EFFECT_GRAPHS)
        self.age = 0.0


class Particle:
    pass


class Emitter:
    def __init__(self, effect, settings):
        self.effect = effect
        self.g = graphs(EMITTER_GRAPHS)
        s = settings
        self.type = int(s.get("type", 0))
        self.orient = int(s.get("orient", 1))
        self.keep = s.get("keep", "0") == "1"
        self.align_off = f32(float(s.get("alignoff", 0)))
        self.rand_off = f32(float(s.get("randoff", 0)))
        self.rand_arc = f32(float(s.get("randarc", 360)))
        self.fixed_off = f32(float(s.get("fixedoff", 0)))
        self.single = s.get("single", "0") == "1"
        self.attach_pos = s.get("attachpos", "0") == "1"
        self.attach_rot = s.get("attachrot", "0") == "1"
        self.aspect = s.get("aspect", "1") == "1"
        self.effect_emission = s.get("effectemission", "1") == "1"
        self.link = s.get("link", "0") == "1"
        fa = f32(f32(float(s.get("forceangle", 0))) * DEG)
        self.dir = (f32(math.sin(fa)), f32(-f32(math.cos(fa))))
        px, py = f32(float(s.get("pivotx", 0.5))), f32(float(s.get("pivoty", 0.5)))
        self.quad = [(-px, -py), (f32(1 - px), -py), (f32(1 - px), f32(1 - py)), (-px, f32(1 - py))]
        self.live = []  # newest first
        self.time = 0.0

    def update(self, dt):
        for p in list(self.live):
            p.age = f32(p.age + dt)
            if (not self.single and p.age > p.lifetime) or p.lifetime == 0:
                self.live.remove(p)
            else:
                self.integrate(p, f32(p.age / p.lifetime), dt)
        if self.single:
            if not self.live:
                self.create()
            return
        self.time = f32(self.time + dt)
        t = self.effect.age
        b = self.g["quantity_base"].value(t)
        v = self.g["quantity_var"].value(t)
        r = RNG.rand()
        q = self.effect.g["quantity_scale"].value(t)
        rate = clamp(f32(f32(f32(f32(b + f32(r * v)) - f32(v * 0.5)) * q) * 1.0), self.g["quantity_base"])
        if not rate > 0:
            self.time = 0.0
            return
        count = math.floor(f32(self.time * rate))
        count = min(count, 10000)
        if count > 0:
            self.time = f32(self.time - f32(count / rate))
            if self.time < 0:
                self.time = 0.0
            if abs(self.time) < EPS:
                self.time = 0.0
            for _ in range(count):
                self.create()

    def create(self):
        p = Particle()
        self.live.insert(0, p)
        e, g, eg = self.effect, self.g, self.effect.g
        t = e.age
        p.collided = False
        if self.single or self.type not in (1, 2, 3):
            p.pos = (0.0, 0.0) if self.attach_pos else e.pos
        else:
            c = e.corners
            if self.type == 1:
                local = (between(c[0][0], c[1][0]), f32(f32(c[0][1] + c[3][1]) * 0.5))
            elif self.type == 2:
                local = (f32(f32(c[0][0] + c[1][0]) * 0.5), between(c[0][1], c[3][1]))
            else:
                y = between(c[0][1], c[3][1])
                local = (between(c[0][0], c[1][0]), y)
            origin = (0.0, 0.0) if self.attach_pos else e.pos
            if self.attach_pos and self.attach_rot:
                p.pos = (f32(local[0] + origin[0]), f32(local[1] + origin[1]))
            else:
                m = e.m
                tx = f32(f32(m[0] * local[0]) + f32(m[1] * local[1]))
                ty = f32(f32(m[2] * local[0]) + f32(m[3] * local[1]))
                p.pos = (f32(tx + origin[0]), f32(ty + origin[1]))
        p.age = 0.0
        p.lifetime = ev(g["particlelife_base"], g["particlelife_var"], t, eg["particlelife_scale"])
        bx = ev(g["sizex_base"], g["sizex_var"], t, eg["sizex_scale"])
        by = bx if self.aspect else ev(g["sizey_base"], g["sizey_var"], t, eg["sizey_scale"])
        p.base_size = (bx, by)
        p.base_speed = 0.0
        if not self.single:
            p.base_speed = ev(g["speed_base"], g["speed_var"], t, eg["speed_scale"])
        p.base_spin = ev(g["spin_base"], g["spin_var"], t, eg["spin_scale"])
        p.base_ff = ev(g["fixedforce_base"], g["fixedforce_var"], t, eg["fixedforce_scale"])
        angle = 0.0
        p.base_rm = 0.0
        p.vel = (0.0, 0.0)
        if not self.single:
            p.base_rm = ev(g["randommotion_base"], g["randommotion_var"], t, eg["randommotion_scale"])
            src = eg if self.effect_emission else g
            F = ev(src["emissionforce_base"], src["emissionforce_var"], t)
            A = ev(src["emissionangle_base"], src["emissionangle_var"], t)
            W = ev(src["emissionarc_base"], src["emissionarc_var"], t)
            if self.link:
                A = f32(A + e.rotation)
            half = f32(W * 0.5)
            angle = f32(math.fmod(uniform(f32(A - half), f32(A + half)), 360.0))
            rad = f32(angle * DEG)
            p.vel = (f32(f32(math.sin(rad)) * F), f32(-f32(math.cos(rad)) * F))
        if self.orient == 0:
            p.rot = f32(math.fmod(f32(angle - self.align_off), 360.0))
        elif self.orient == 2:
            half = f32(self.rand_arc * 0.5)
            p.rot = f32(math.fmod(uniform(f32(self.rand_off - half), f32(self.rand_off + half)), 360.0))
        else:
            p.rot = f32(math.fmod(self.fixed_off, 360.0))
        p.last_size = (-1.0, -1.0)
        p.cur = p.pos
        p.spin = 0.0
        p.matrix = (1.0, 0.0, 0.0, 1.0)
        self.integrate(p, 0.0, 0.0)

    def integrate(self, p, f, dt):
        g = self.g
        sx = clamp(f32(g["sizex_life"].value(f) * p.base_size[0]), g["sizex_base"])
        sy = sx if self.aspect else clamp(f32(g["sizey_life"].value(f) * p.base_size[1]), g["sizey_base"])
        p.size = (sx, sy)
        p.speed = clamp(f32(g["speed_life"].value(f) * p.base_speed), g["speed_base"])
        keep = self.orient == 0 and self.keep
        if not keep:
            p.spin = f32(g["spin_life"].value(f) * p.base_spin)
        ff = clamp(f32(g["fixedforce_life"].value(f) * p.base_ff), g["fixedforce_base"])
        rm = clamp(f32(g["randommotion_life"].value(f) * p.base_rm), g["randommotion_base"])
        p.colour = (clamp(g["red_life"].value(f), g["red_life"]), clamp(g["green_life"].value(f), g["green_life"]),
                    clamp(g["blue_life"].value(f), g["blue_life"]),
                    clamp(f32(g["visibility_life"].value(f) * self.effect.g["visibility_scale"].value(f)),
                          g["visibility_life"]))
        vx, vy = p.vel
        x, y = p.pos
        if not self.single:
            if abs(rm) >= EPS:
                h = f32(rm * 0.5)
                vy = f32(vy + f32(uniform(-h, h) * dt))
                vx = f32(vx + f32(uniform(-h, h) * dt))
            if abs(ff) >= EPS:
                vx = f32(vx + f32(f32(self.dir[0] * ff) * dt))
                vy = f32(vy + f32(f32(self.dir[1] * ff) * dt))
            if not p.collided:
                x = f32(x + f32(f32(vx * p.speed) * dt))
                y = f32(y + f32(f32(vy * p.speed) * dt))
        p.vel, p.pos = (vx, vy), (x, y)
        if keep:
            d = f32(f32(math.atan2(vx, -vy)) * RAD)
            if d < 0:
                d = f32(d + 360.0)
            p.rot = f32(-d - self.align_off)
            self.build(p)
        else:
            if abs(p.spin) >= EPS:
                p.rot = f32(math.fmod(f32(p.rot + f32(p.spin * dt)), 360.0))
                rebuild = True
            else:
                rebuild = p.size != p.last_size
            if rebuild:
                self.build(p)
                p.last_size = p.size
        m = p.matrix
        p.vertices = [(f32(f32(f32(m[0] * cx) + f32(m[1] * cy)) + x), f32(f32(f32(m[2] * cx) + f32(m[3] * cy)) + y))
                      for cx, cy in self.quad]

    def build(self, p):
        theta = f32(-p.rot * DEG)
        c, s = f32(math.cos(theta)), f32(math.sin(theta))
        p.matrix = (f32(c * p.size[0]), f32(-s * p.size[1]), f32(s * p.size[0]), f32(c * p.size[1]))


def keys(*pairs):
    return " ".join("%r" % float(x) for x in pairs)


# Each scenario: seed, effect line, then emitter lines with their graph keys,
# and the effect's graph keys.
SCENARIOS = {
    "types": [
        "seed 1234567", "effect 3 -2 30 10 4 1 1",
        "emitter type=0 orient=1 fixedoff=400",
        "egraph quantity_base " + keys(0, 20, 2, 40), "egraph particlelife_base " + keys(0, 0.6),
        "egraph particlelife_var " + keys(0, 0.4),
        "emitter type=1 orient=1", "egraph quantity_base " + keys(0, 30), "egraph particlelife_base " + keys(0, 0.5),
        "egraph sizex_life " + keys(0.5, 3, 1, 0.2),
        "emitter type=2 orient=2 randoff=30 randarc=90 aspect=0", "egraph quantity_base " + keys(0, 25),
        "egraph particlelife_base " + keys(0, 0.7), "egraph sizey_var " + keys(0, 1.5),
        "egraph spin_base " + keys(0, 90), "egraph spin_var " + keys(0, 40),
        "emitter type=3 orient=1 pivotx=0 pivoty=1", "egraph quantity_base " + keys(0, 15, 1, 60),
        "egraph quantity_var " + keys(0, 10), "egraph particlelife_base " + keys(0, 0.8),
        "egraph red_life " + keys(0.5, 0.25), "egraph visibility_life " + keys(1, 0),
        "fgraph quantity_scale " + keys(1.5, 2), "fgraph visibility_scale " + keys(0.5, 0.5),
        "fgraph sizex_scale " + keys(3, 2)],
    "orientations": [
        "seed 987654321", "effect -4 6 -45 2 2 0 0",
        "emitter orient=0 keep=1 alignoff=10", "egraph quantity_base " + keys(0, 20),
        "egraph particlelife_base " + keys(0, 0.9), "egraph fixedforce_base " + keys(0, 30),
        "egraph emissionforce_base " + keys(0, 4), "emitter orient=0 keep=0 alignoff=-20 forceangle=90",
        "egraph quantity_base " + keys(0, 20), "egraph particlelife_base " + keys(0, 0.9),
        "egraph fixedforce_base " + keys(0, 12), "egraph fixedforce_life " + keys(1, -1),
        "egraph spin_base " + keys(0, -200),
        "emitter orient=1 fixedoff=-725 effectemission=0", "egraph quantity_base " + keys(0, 12),
        "egraph emissionangle_base " + keys(0, 45, 2, 135), "egraph emissionarc_base " + keys(0, 30),
        "egraph emissionforce_var " + keys(0, 3), "egraph speed_life " + keys(0.5, 2),
        "emitter orient=2 randoff=0 randarc=360", "egraph quantity_base " + keys(0, 18),
        "egraph spin_base " + keys(0, 45), "egraph spin_life " + keys(1, 0.1)],
    "single": [
        "seed 42", "effect 1 1 10 3 3 0 1",
        "emitter single=1 orient=0 keep=1", "egraph spin_base " + keys(0, 120),
        "egraph particlelife_base " + keys(0, 0.5), "egraph sizex_life " + keys(1, 2),
        "emitter single=1 orient=2 type=3", "egraph spin_base " + keys(0, -30),
        "emitter orient=1", "egraph quantity_base " + keys(0, 40), "egraph particlelife_base " + keys(0, 0.4),
        "egraph randommotion_base " + keys(0, 80), "egraph randommotion_var " + keys(0, 40),
        "egraph randommotion_life " + keys(1, 0.25), "egraph green_life " + keys(0.3, 0.5, 1, 0),
        "egraph speed_base " + keys(0, 2), "fgraph randommotion_scale " + keys(2, 3)],
    "attach": [
        "seed 7", "effect 5 5 60 6 2 1 0",
        "emitter type=3 attachpos=1", "egraph quantity_base " + keys(0, 20),
        "egraph particlelife_base " + keys(0, 0.6),
        "emitter type=1 attachpos=1 attachrot=1", "egraph quantity_base " + keys(0, 20),
        "egraph particlelife_base " + keys(0, 0.6),
        "emitter type=2 attachrot=1 link=1", "egraph quantity_base " + keys(0, 20),
        "egraph particlelife_base " + keys(0, 0.6),
        "emitter link=1 orient=0", "egraph quantity_base " + keys(0, 16),
        "fgraph emissionangle_base " + keys(0, 90, 3, -90), "fgraph emissionangle_var " + keys(0, 20),
        "fgraph emissionarc_base " + keys(0, 60, 2, 10), "fgraph emissionarc_var " + keys(0, 5),
        "fgraph emissionforce_base " + keys(0, 2, 2, 8), "fgraph emissionforce_var " + keys(0, 1),
        "fgraph speed_scale " + keys(1, 0.5), "fgraph particlelife_scale " + keys(2, 1.5)],
}
TICKS = 200


def main():
    name = sys.argv[1]
    lines = SCENARIOS[name]
    for line in lines:
        print(line)
    print("ticks %d" % TICKS)
    print("go")
    effect = None
    emitters = []
    for line in lines:
        w = line.split()
        if w[0] == "seed":
            RNG.state = int(w[1])
        elif w[0] == "effect":
            effect = Effect(*[float(x) for x in w[1:6]], w[6] == "1", w[7] == "1")
        elif w[0] == "emitter":
            emitters.append(Emitter(effect, dict(kv.split("=") for kv in w[1:])))
        elif w[0] in ("egraph", "fgraph"):
            g = (emitters[-1].g if w[0] == "egraph" else effect.g)[w[1]]
            nums = [f32(float(x)) for x in w[2:]]
            for i in range(0, len(nums), 2):
                g.add(nums[i], nums[i + 1])
    out = []
    for tick in range(1, TICKS + 1):
        effect.age = f32(effect.age + DT)
        out.append("tick %d" % tick)
        for i, e in enumerate(emitters):
            e.update(DT)
            out.append("emitter %d %d" % (i, len(e.live)))
            for p in e.live:
                v = p.vertices
                vals = (p.lifetime, p.age, p.pos[0], p.pos[1], p.vel[0], p.vel[1], p.rot, p.size[0], p.size[1],
                        p.speed, p.spin) + p.colour + (v[0][0], v[0][1], v[2][0], v[2][1])
                out.append(" ".join("%.9g" % x for x in vals))
    out.append("rng %d" % RNG.state)
    print("\n".join(out))


if __name__ == "__main__":
    main()
