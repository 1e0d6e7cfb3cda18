#!/usr/bin/python3
"""Writes physicsTables.inc: expected figures for the physics body tests,
computed here in float64 from the body's rules as written down (not from the
engine), and "2DPM" records of versions 2 to 5 packed field by field with
struct. Run it again (tests/C2D/physics/genPhysicsTables.py) after changing a case.

The tests compare the engine's F32 results with these figures within the
tolerance each table states."""
import math
import os
import struct

out = []


def arr(name, values, per_line=4):
    vals = [float(v) for v in values]
    lines = []
    for i in range(0, len(vals), per_line):
        lines.append("    " + ", ".join("%.9g" % v for v in vals[i:i + per_line]) + ",")
    out.append("const double %s[] = {\n%s\n};" % (name, "\n".join(lines)))


def byte_arr(name, data):
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    out.append("const unsigned char %s[] = {\n%s\n};" % (name, "\n".join(lines)))


# ---- automatic mass and inertia ---------------------------------------------

def primitive(n):
    if n == 1:
        return [(0.0, 0.0)]
    if n == 2:
        return [(0.0, -1.0), (0.0, 1.0)]
    if n == 4:
        return [(-1.0, -1.0), (1.0, -1.0), (1.0, 1.0), (-1.0, 1.0)]
    return [(math.cos(math.pi / n + (i + 1) * 2 * math.pi / n),
             math.sin(math.pi / n + (i + 1) * 2 * math.pi / n)) for i in range(n)]


def mass_inertia(points, half, density):
    world = [(x * half[0], y * half[1]) for x, y in points]
    n = len(world)
    if n == 1:
        return 5 * density, 0.0
    crosses = []
    weights = []
    for i in range(n):
        ax, ay = world[i - 1]
        bx, by = world[i]
        c = abs(ax * by - ay * bx)
        crosses.append(c)
        weights.append(c * (ax * ax + ay * ay + ax * bx + ay * by + bx * bx + by * by))
    mass = 5 * density if n == 2 else density * 0.5 * sum(crosses)
    inertia = 0.0 if sum(crosses) == 0 else (mass / 6) * sum(weights) / sum(crosses)
    return mass, inertia


# (points, size x, size y, density): primitives 1 to 8 at 10 x 10, then boxes.
mass_cases = [(n, 10, 10, 0.01) for n in range(1, 9)]
mass_cases += [(4, 20, 10, 0.01), (4, 3, 7, 0.5), (4, 100, 2, 0.001), (6, 8, 4, 0.25)]
rows = []
for n, sx, sy, rho in mass_cases:
    m, i = mass_inertia(primitive(n), (sx / 2, sy / 2), rho)
    rows += [n, sx, sy, rho, m, i]
arr("kMassCases", rows, 6)


# ---- integration ------------------------------------------------------------

TOL = 0.0001


class Body:
    def __init__(self):
        self.pos = [0.0, 0.0]
        self.vel = [0.0, 0.0]
        self.rot = 0.0
        self.w = 0.0
        self.mass = 1.0
        self.inertia = 100.0 / 6
        self.force = [0.0, 0.0]
        self.gravitic = False
        self.damping = 0.0
        self.forward = False
        self.min_lin = 0.0
        self.max_lin = 10000.0
        self.min_ang = 0.0
        self.max_ang = 10000.0
        self.acc = [0.0, 0.0]
        self.target = None  # (x, y, auto stop, snap, margin)
        self.rtarget = None  # (angle, auto stop, snap, margin)
        self.reached = 0

    def set_vel(self, v):
        s = math.hypot(*v)
        if s > self.max_lin and s > 0:
            v = [v[0] * self.max_lin / s, v[1] * self.max_lin / s]
        elif s < self.min_lin:
            v = [0.0, 0.0]
        self.vel = v if math.hypot(*v) > TOL else [0.0, 0.0]

    def set_w(self, w):
        if abs(w) > self.max_ang:
            w = math.copysign(self.max_ang, w)
        elif abs(w) < self.min_ang:
            w = 0.0
        self.w = w if abs(w) >= TOL else 0.0

    def set_rot(self, r):
        self.rot = math.fmod(r, 360)

    def tick(self, dt):
        f = self.force
        if math.hypot(*f) ** 2 >= TOL:
            k = self.mass if self.gravitic else 1.0
            self.acc = [self.acc[0] + f[0] * k, self.acc[1] + f[1] * k]
        if math.hypot(*self.acc) > TOL:
            self.set_vel([self.vel[0] + self.acc[0] / self.mass * dt, self.vel[1] + self.acc[1] / self.mass * dt])
        self.acc = [0.0, 0.0]
        if abs(self.damping) >= TOL:
            d = self.damping * dt
            s = math.hypot(*self.vel)
            if s > TOL:
                n = max(s - s * d, 0.0)
                self.set_vel([self.vel[0] * n / s, self.vel[1] * n / s])
            if abs(self.w) >= TOL:
                w = self.w - self.w * d
                self.set_w(w if w * self.w > 0 else 0.0)
        if abs(self.w) >= TOL:
            if self.rtarget:
                self.rotate_to_target(self.w, dt)
            else:
                self.set_rot(self.rot + self.w * dt)
        if math.hypot(*self.vel) <= TOL:
            return
        if self.forward:
            s = math.hypot(*self.vel)
            a = math.radians(self.rot)
            self.set_vel([s * math.sin(a), -s * math.cos(a)])
            step = [s * math.sin(a), -s * math.cos(a)]
        elif self.target:
            self.move_to_target(dt)
            return
        else:
            step = self.vel
        self.pos = [self.pos[0] + step[0] * dt, self.pos[1] + step[1] * dt]

    def move_to_target(self, dt):
        tx, ty, auto_stop, snap, margin = self.target
        old = self.pos
        step = [self.vel[0] * dt, self.vel[1] * dt]
        self.pos = [old[0] + step[0], old[1] + step[1]]
        u = (step[0] * (tx - old[0]) + step[1] * (ty - old[1])) / (step[0] ** 2 + step[1] ** 2)
        if -TOL < u < 1 + TOL:
            if math.hypot(old[0] + step[0] * u - tx, old[1] + step[1] * u - ty) <= margin + TOL:
                self.target = None
                self.reached += 1
                if auto_stop:
                    self.vel = [0.0, 0.0]
                if snap:
                    self.pos = [tx, ty]

    def rotate_to_target(self, rate, dt):
        t, auto_stop, snap, m = self.rtarget
        old = self.rot
        step = rate * dt
        r = old + step
        self.set_rot(r)
        if abs(m + step) >= 360:
            hit = True
        elif r < 0:
            hit = t <= old + m or t >= r - m + 360
        elif r > 360:
            hit = t >= old - m or t <= r + m - 360
        else:
            hit = min(old, r) - m <= t <= max(old, r) + m
        if hit:
            self.rtarget = None
            self.reached += 1
            if auto_stop:
                self.w = 0.0
            if snap:
                self.set_rot(t)


def run(name, body, dt, ticks):
    rows = []
    for i in range(ticks):
        body.tick(dt)
        rows += [body.pos[0], body.pos[1], body.vel[0], body.vel[1], body.rot, body.w, body.reached]
    arr(name, rows, 7)


b = Body()
b.force = [2.0, -1.0]
run("kRunConstantForce", b, 0.016, 60)

b = Body()
b.mass = 2.0
b.inertia = 250.0 / 3
b.force = [0.0, 9.8]
b.gravitic = True
b.vel = [3.0, 0.0]
run("kRunGraviticForce", b, 0.016, 60)

b = Body()
b.vel = [30.0, 40.0]
b.w = 90.0
b.damping = 0.5
run("kRunDamping", b, 0.016, 60)

b = Body()
b.vel = [10.0, 0.0]
b.rot = 45.0
b.w = 30.0
b.forward = True
run("kRunForwardOnly", b, 0.016, 60)

b = Body()
b.max_lin = 15.0
b.max_ang = 40.0
b.w = 40.0
b.force = [100.0, 0.0]
run("kRunVelocityLimits", b, 0.016, 30)

b = Body()
b.vel = [7.0, 3.0]
b.target = (4.9, 2.1, True, True, 0.05)
run("kRunPositionTarget", b, 0.016, 60)

b = Body()
b.rot = 20.0
b.w = -90.0
b.rtarget = (300.0, True, True, 0.5)
run("kRunRotationTargetWrap", b, 0.016, 60)


# ---- "2DPM" records ---------------------------------------------------------

# (name, struct code, first version, last version) in file order.
FIELDS = [
    ("pointCount", "I", 2, 5), ("polyScaleX", "f", 2, 5), ("polyScaleY", "f", 2, 5),
    ("circleScale", "f", 4, 5), ("pad1", "f", 4, 4),
    ("forceX", "f", 2, 5), ("forceY", "f", 2, 5), ("forceScale", "f", 2, 5),
    ("gravitic", "B", 2, 5), ("atRest", "B", 2, 5),
    ("posX", "f", 2, 5), ("posY", "f", 2, 5), ("sizeX", "f", 2, 5), ("sizeY", "f", 2, 5),
    ("rotation", "f", 2, 5), ("autoRotation", "f", 2, 5),
    ("ptActive", "B", 4, 5), ("ptX", "f", 4, 5), ("ptY", "f", 4, 5), ("ptAutoStop", "B", 4, 5),
    ("ptCallback", "B", 4, 5), ("ptSnap", "B", 4, 5), ("ptMargin", "f", 4, 5),
    ("rtActive", "B", 4, 5), ("rtAngle", "f", 4, 5), ("rtAutoStop", "B", 4, 5),
    ("rtCallback", "B", 4, 5), ("rtSnap", "B", 4, 5), ("rtMargin", "f", 4, 5),
    ("immovable", "B", 5, 5), ("autoMass", "B", 3, 5), ("mass", "f", 3, 5), ("inertia", "f", 3, 5),
    ("density", "f", 2, 5), ("friction", "f", 2, 5), ("restitution", "f", 2, 5), ("pad2", "f", 4, 4),
    ("velX", "f", 2, 5), ("velY", "f", 2, 5), ("angVel", "f", 2, 5),
    ("minLin", "f", 2, 5), ("minAng", "f", 2, 5), ("maxLin", "f", 2, 5), ("maxAng", "f", 2, 5),
    ("maxIterations", "I", 4, 5), ("response", "I", 3, 5), ("detection", "I", 4, 5),
    ("superscribed", "B", 4, 5),
]

RECORD = dict(
    polyScaleX=0.5, polyScaleY=0.75, circleScale=1.5, pad1=0.0001,
    forceX=3.0, forceY=-4.0, forceScale=2.0, gravitic=1, atRest=0,
    posX=12.5, posY=-7.25, sizeX=20.0, sizeY=10.0, rotation=45.0, autoRotation=15.0,
    ptActive=1, ptX=100.0, ptY=50.0, ptAutoStop=1, ptCallback=0, ptSnap=1, ptMargin=0.5,
    rtActive=1, rtAngle=270.0, rtAutoStop=0, rtCallback=1, rtSnap=0, rtMargin=2.0,
    immovable=0, autoMass=0, mass=3.0, inertia=40.0, density=0.02, friction=0.4, restitution=0.6, pad2=0.5,
    velX=5.0, velY=-6.0, angVel=12.0, minLin=0.5, minAng=1.0, maxLin=500.0, maxAng=720.0,
    maxIterations=5, response=2, detection=1, superscribed=0,
)
POINTS = [(-1.0, -1.0), (1.0, -1.0), (0.0, 1.0)]
DEBUG_NAME = b"kart"


def record(version, values=RECORD, points=POINTS, name=DEBUG_NAME):
    data = b"2DPM" + struct.pack("<I", version)
    values = dict(values, pointCount=len(points))
    for field, code, first, last in FIELDS:
        if first <= version <= last:
            data += struct.pack("<" + code, values[field])
    for x, y in points:
        data += struct.pack("<ff", x, y)
    return data + struct.pack("<B", len(name)) + name


for v in (2, 3, 4, 5):
    byte_arr("kRecordV%d" % v, record(v))
# The offsets of the newest body as the tables give them.
assert len(record(5)) == 8 + 145 + 8 * len(POINTS) + 1 + len(DEBUG_NAME)

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "physicsTables.inc"), "w") as f:
    f.write("// Written by genPhysicsTables.py; do not edit.\n#pragma once\nnamespace physicsTables {\n")
    f.write("\n".join(out))
    f.write("\n}  // namespace physicsTables\n")
