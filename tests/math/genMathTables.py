#!/usr/bin/python3
"""Writes mathTables.inc: expected values for the math tests, computed in
float64 with numpy from fixed random inputs, so the tests themselves need no
numpy. Run it again (tests/math/genMathTables.py) after changing the inputs.

Conventions the tables follow: matrices are row by row, and the engine's
rotation matrices are the transposes of the textbook column-vector ones
(a point is rotated by multiplying it on the right of the transpose)."""
import os
import numpy as np

rng = np.random.default_rng(16)
out = []


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def arr(name, values, per_line=4):
    vals = [float(v) for v in np.ravel(values)]
    lines = []
    for i in range(0, len(vals), per_line):
        lines.append("    " + ", ".join("%.9g" % v for v in vals[i:i + per_line]) + ",")
    out.append("const double %s[] = {\n%s\n};" % (name, "\n".join(lines)))


def rx(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def ry(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rz(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def rodrigues(axis, angle):
    k = axis / np.linalg.norm(axis)
    K = np.array([[0, -k[2], k[1]], [k[2], 0, -k[0]], [-k[1], k[0], 0]])
    return np.eye(3) * np.cos(angle) + np.sin(angle) * K + (1 - np.cos(angle)) * np.outer(k, k)


def embed(r3, t=(0, 0, 0)):
    m = np.eye(4)
    m[:3, :3] = r3
    m[:3, 3] = t
    return m


N = 8

# 4x4 products of float32 inputs.
a = f32(rng.uniform(-2, 2, (N, 4, 4)))
b = f32(rng.uniform(-2, 2, (N, 4, 4)))
arr("kMulA", a)
arr("kMulB", b)
arr("kMulProduct", a @ b)

# Affine matrices: a well-conditioned rotation-and-scale part and a
# translation; the inverse of the whole affine matrix.
aff = []
for i in range(N):
    r = rodrigues(rng.normal(size=3), rng.uniform(-3, 3)) @ np.diag(rng.uniform(0.5, 2.0, 3))
    aff.append(f32(embed(r, rng.uniform(-10, 10, 3))))
aff = np.array(aff)
arr("kAffine", aff)
arr("kAffineInverse", np.linalg.inv(aff))

# General 4x4 matrices and their full inverses.
full = []
while len(full) < N:
    m = f32(rng.uniform(-3, 3, (4, 4)))
    if np.linalg.cond(m) < 50:
        full.append(m)
full = np.array(full)
arr("kFull", full)
arr("kFullInverse", np.linalg.inv(full))

# Axis-angle rotations: the engine matrix is the transpose of Rodrigues'.
axes = f32(rng.normal(size=(N, 3)))
axes = f32(axes / np.linalg.norm(axes, axis=1)[:, None])
angles = f32(rng.uniform(-3.0, 3.0, N))
arr("kAxes", axes, 3)
arr("kAngles", angles)
arr("kAxisAngleMatrix", np.array([embed(rodrigues(ax, an).T) for ax, an in zip(axes, angles)]))
quats = np.array([np.append(ax * np.sin(an / 2), np.cos(an / 2)) for ax, an in zip(axes, angles)])
arr("kAxisAngleQuat", quats)

# Euler angles (x kept inside +-pi/2 so the angles come back unchanged):
# the engine matrix is the transpose of Rz Rx Ry.
eul = f32(np.column_stack([rng.uniform(-1.4, 1.4, N), rng.uniform(-3.0, 3.0, N), rng.uniform(-3.0, 3.0, N)]))
arr("kEuler", eul, 3)
arr("kEulerMatrix", np.array([embed((rz(e[2]) @ rx(e[0]) @ ry(e[1])).T) for e in eul]))
# The quaternion of the same angles (negated half angles, z-y-x products)
# turns the other way: its engine matrix is Rz Rx Ry itself.
arr("kEulerQuatMatrix", np.array([embed(rz(e[2]) @ rx(e[0]) @ ry(e[1])) for e in eul]))

# Polynomials built from chosen real roots (kept apart from each other),
# plus some with only complex roots; the real roots numpy finds, ascending.
def spaced(n):
    while True:
        r = np.sort(f32(np.round(rng.uniform(-5, 5, n), 2)))
        if n == 1 or np.min(np.diff(r)) > 0.5:
            return r

polys = []
for degree in (2, 3, 4):
    for i in range(6):
        coeffs = np.poly(spaced(degree)) * rng.uniform(0.5, 3.0)
        polys.append(f32(coeffs))
polys.append(f32([1, 0, 4]))           # no real roots
polys.append(f32([1, -1, 0, -1]))      # one real root
polys.append(f32([1, 0, 2, 0, 5]))     # no real roots
polys.append(f32([2, -3, 0, 7, -2]))   # two real roots
out.append("struct Poly { int degree; double c[5]; int roots; double r[4]; };")
out.append("const Poly kPolys[] = {")
for p in polys:
    roots = np.roots(p)
    real = np.sort(roots[np.abs(roots.imag) < 1e-7].real)
    c = list(p) + [0] * (5 - len(p))
    r = list(real) + [0] * (4 - len(real))
    out.append("    {%d, {%s}, %d, {%s}}," % (len(p) - 1, ", ".join("%.9g" % v for v in c), len(real),
                                           ", ".join("%.9g" % v for v in r)))
out.append("};")

# The generators, written out a second time in plain Python.
M = 2**31 - 1


def park_miller(s):
    if s > 127773:
        s = (s % 127773) * 16807 - (s // 127773) * 2836
        return s + M if s < 1 else s
    return int(np.fmod(s * 16807, M))  # C division truncates toward zero


def r250(seed, count):
    table, s = [], seed
    for i in range(250):
        s = park_miller(s)
        table.append(s & 0xFFFFFFFF)
    for i in range(250):
        s = park_miller(s)
        if s > 0x40000000:
            table[i] |= 0x80000000
    for k in range(32):
        i = 3 + 7 * k
        table[i] = (table[i] & (0xFFFFFFFF >> k)) | (0x80000000 >> k)
    index, values = 0, []
    for n in range(count):
        new = table[index] ^ table[(index + 103) % 250]
        table[index] = new
        index = 0 if index == 249 else index + 1
        values.append(new >> 1)
    return values


def default_seeds(count):
    v, values = 0x5208DD0D, []
    for n in range(count):
        v = (((v * 22695477 + 1) % 2**32) >> 16) & 0x7FFF
        values.append(v)
    return values


def lcg(seed, count):
    values = []
    for n in range(count):
        seed = park_miller(seed)
        values.append(seed)
    return values


def ints(name, values):
    out.append("const long long %s[] = {%s};" % (name, ", ".join(str(v) for v in values)))


ints("kDefaultSeeds", default_seeds(4))
ints("kLcgSeed1", lcg(1, 5))
ints("kLcgDeadBeef", lcg(0xDEADBEEF - 2**32, 5))
ints("kR250Seed1", r250(1, 300))
ints("kR250Seed12345", r250(12345, 8))

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mathTables.inc")
with open(path, "w") as f:
    f.write("// Written by genMathTables.py (numpy, float64); do not edit.\n#pragma once\n")
    f.write("namespace mathTables {\n")
    f.write("\n".join(out))
    f.write("\n}  // namespace mathTables\n")
