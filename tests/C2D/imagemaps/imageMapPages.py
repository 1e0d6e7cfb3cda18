#!/usr/bin/env python3
"""Checks dumped image-map pages against pages recomposed here, independently
of the engine, from the source pictures and the packing report's placements:
each frame's pixels at its place, with filter padding a one-texel copy of its
edges and corners, 0xFF bytes everywhere else.

usage: imageMapPages.py SKIDLARK PICTURES_FOLDER
(run under tools/with-xvfb: compiling needs a GL context)"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """(width, height, channels, rows) of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and ctype in (2, 6), (path, depth, ctype, interlace)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


MAPS = [
    # name, picture, fields, padded, optimised
    ("PaddedCells", "cells", "cellWidth = 32; cellHeight = 32;", True, False),
    ("PaddedKey", "key", "imageMode = KEY;", True, False),
    ("PlainStrip", "strip", "cellWidth = 32; cellHeight = 32; cellStrideX = -32; cellOffsetX = 96; filterPad = false;",
     False, False),
    ("Whole", "whole100", "cellWidth = 20; cellHeight = 30; optimised = true;", False, True),
]

SCRIPT = """function onExit() {}
$pref::C2D::imageMapDumpTextures = true;
$pref::C2D::imageMapShowPacking = true;
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
createCanvas("Pages");
%MAPS%
%unnamed = new c2dImageMapDatablock() { imageName = "pictures/strip"; cellWidth = 64; cellHeight = 32; };
echo("unnamed id: " @ %unnamed.getId());
%unnamed.compile();
quit();
"""

OUTPUT = re.compile(r"Frame Output: (\d+) is (\d+)\(w\) x (\d+)\(h\) - Relocated Src:\((\d+),(\d+)\) to "
                    r"Dst:\((\d+),(\d+)\) on Page (\d+)\)")
PAGE = re.compile(r"Texture Page: (\d+) is (\d+)\(w\) x (\d+)\(h\)")


def recompose(source, pages, frames, padded, optimised):
    sw, sh, ch, src = source
    out = [[bytearray(b"\xff" * (w * ch)) for _ in range(h)] for (w, h) in pages]
    for (fw, fh, sx, sy, dx, dy, p) in frames:
        page = out[p]
        if optimised:
            continue
        for y in range(fh):
            page[dy + y][dx * ch:(dx + fw) * ch] = src[sy + y][sx * ch:(sx + fw) * ch]
        if not padded:
            continue
        for y in range(dy, dy + fh):
            page[y][(dx - 1) * ch:dx * ch] = page[y][dx * ch:(dx + 1) * ch]
            page[y][(dx + fw) * ch:(dx + fw + 1) * ch] = page[y][(dx + fw - 1) * ch:(dx + fw) * ch]
        for x in range(dx - 1, dx + fw + 1):
            page[dy - 1][x * ch:(x + 1) * ch] = page[dy][x * ch:(x + 1) * ch]
            page[dy + fh][x * ch:(x + 1) * ch] = page[dy + fh - 1][x * ch:(x + 1) * ch]
    if optimised:
        for y in range(sh):
            out[0][y][0:sw * ch] = src[y][0:sw * ch]
    return out


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    skidlark, pictures = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = 0
    with tempfile.TemporaryDirectory(prefix="imagemappages-") as work:
        shutil.copytree(pictures, os.path.join(work, "pictures"))
        blocks = "\n".join(f'datablock c2dImageMapDatablock({n}) {{ imageName = "pictures/{p}"; {f} }};'
                           for (n, p, f, _, _) in MAPS)
        with open(os.path.join(work, "main.cs"), "w") as f:
            f.write(SCRIPT.replace("%MAPS%", blocks))
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, SDL_VIDEODRIVER="x11", CORVEX_BATCH="1", HOME=home,
                   XDG_DATA_HOME=os.path.join(home, "data"))
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        proc = subprocess.run([skidlark, "main.cs"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        text = proc.stdout.decode("utf-8", "replace")
        if os.environ.get("IMAGEMAP_PAGES_VERBOSE"):
            print(text)
        if proc.returncode != 0:
            print(text)
            print(f"FAIL: exit code {proc.returncode}")
            return 1
        if " Error: '" in text:
            print(text)
            print("FAIL: an image map did not compile")
            return 1
        reports = text.split("********* Packing ImageMap: '")[1:]
        by_name = {r.split("'", 1)[0]: r for r in reports}
        unnamed = re.search(r"unnamed id: (\d+)", text)
        checks = [(n, n, p, pad, opt) for (n, p, _, pad, opt) in MAPS]
        if unnamed:
            checks.append(("", unnamed.group(1), "strip", True, False))
        for (report_name, file_name, picture, padded, optimised) in checks:
            report = by_name.get(report_name)
            if report is None:
                print(f"FAIL: no packing report for '{report_name}'")
                failures += 1
                continue
            frames = [tuple(int(g) for g in m.groups()[1:]) for m in OUTPUT.finditer(report)]
            pages = [(int(m.group(2)), int(m.group(3))) for m in PAGE.finditer(report)]
            source = read_png(os.path.join(work, "pictures", picture + ".png"))
            expected = recompose(source, pages, frames, padded, optimised)
            for number, want in enumerate(expected):
                path = os.path.join(work, "imageMapDump", f"{file_name}_Page_{number}.png")
                if not os.path.exists(path):
                    print(f"FAIL: {path} was not written")
                    failures += 1
                    continue
                w, h, ch, rows = read_png(path)
                got = [bytes(r) for r in rows]
                if (w, h) != pages[number] or ch != source[2] or got != [bytes(r) for r in want]:
                    print(f"FAIL: {file_name} page {number} differs ({w}x{h}x{ch})")
                    failures += 1
                else:
                    print(f"ok: {file_name} page {number} ({w}x{h}, {len(frames)} frames in the map)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
