#!/usr/bin/env python3
"""Writes "2DGF" graph records on its own, field by field with struct, and
prints each as "NAME HEX". The graph is setBounds(10, -5, 20, 3) with the keys
(2.5, 7) and (10, -4), a repeat count of 2 and a value scale of 1.5."""
import struct


def record(version, with_scale):
    body = struct.pack("<f", 3.0)  # the repeat count plus one
    if with_scale:
        body += struct.pack("<f", 1.5)
    body += struct.pack("<ffff", 10.0, -5.0, 20.0, 3.0)
    keys = [(0.0, 3.0), (2.5, 7.0), (10.0, -4.0)]
    body += struct.pack("<I", len(keys))
    for t, v in keys:
        body += struct.pack("<ff", t, v)
    return b"2DGF" + struct.pack("<I", version) + body


print("v2", record(2, True).hex())
print("v1", record(1, False).hex())
