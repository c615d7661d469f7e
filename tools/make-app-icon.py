#!/usr/bin/env python3
"""Draws the program's icon, data/icons/AppIcon.png: 256 x 256 RGBA.

A rounded square in a night-blue gradient, a warm glow low on the left and a light play mark over it,
drawn with 4 x 4 samples a pixel. Standard library only: run it again after changing the drawing.
"""
import math
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 4
RADIUS = 56.0          # corner radius of the square
MARGIN = 8.0           # transparent edge around the square


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def inside_rounded_square(x, y):
    lo, hi = MARGIN, SIZE - MARGIN
    cx = min(max(x, lo + RADIUS), hi - RADIUS)
    cy = min(max(y, lo + RADIUS), hi - RADIUS)
    return lo <= x <= hi and lo <= y <= hi and (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


# The play mark: a triangle pointing right, a little right of centre.
TRIANGLE = [(104.0, 78.0), (104.0, 178.0), (186.0, 128.0)]


def inside_triangle(x, y):
    (ax, ay), (bx, by), (cx, cy) = TRIANGLE
    def side(px, py, qx, qy):
        return (qx - px) * (y - py) - (qy - py) * (x - px)
    s1, s2, s3 = side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay)
    return (s1 <= 0 and s2 <= 0 and s3 <= 0) or (s1 >= 0 and s2 >= 0 and s3 >= 0)


def colour_at(x, y):
    """The colour (r, g, b) in 0..1 of a point inside the square."""
    top, bottom = (0.16, 0.19, 0.33), (0.05, 0.06, 0.12)
    base = mix(top, bottom, y / SIZE)
    # A warm glow around (88, 170).
    glow = math.exp(-((x - 88) ** 2 + (y - 170) ** 2) / (2 * 52.0 ** 2))
    base = mix(base, (1.0, 0.62, 0.24), 0.85 * glow)
    if inside_triangle(x, y):
        base = mix((1.0, 0.98, 0.93), (1.0, 0.86, 0.66), (y - 78) / 100.0)
    return base


def pixel(px, py):
    r = g = b = a = 0.0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if not inside_rounded_square(x, y):
                continue
            cr, cg, cb = colour_at(x, y)
            r, g, b, a = r + cr, g + cg, b + cb, a + 1
    n = SAMPLES * SAMPLES
    if a == 0:
        return (0, 0, 0, 0)
    # Straight (not premultiplied) alpha: the colour is the average over the covered samples.
    return (round(255 * r / a), round(255 * g / a), round(255 * b / a), round(255 * a / n))


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(path):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            row.extend(pixel(px, py))
        rows.append(row)
    with open(path, "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/icons/AppIcon.png")
