#!/usr/bin/env python3
"""Draws the program icon and writes every size the bundle and the executable need.

Run by hand from the repository root after changing the picture; the outputs are committed:
icons/32x32.png, icons/128x128.png, icons/128x128@2x.png, icons/icon.icns, icons/icon.ico and
config/default_window_icon.inc (the 16 x 16 RGBA pixels of the window icon). The .ico holds the
same 16 x 16 pixels, so the window icon and the program file's icon are one picture.
"""
import math
import struct
import zlib
from pathlib import Path

SAMPLES = 4  # per axis, for smooth edges


def coverage(inside, x, y, size):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            u = (x + (sx + 0.5) / SAMPLES) / size
            v = (y + (sy + 0.5) / SAMPLES) / size
            hits += inside(u, v)
    return hits / (SAMPLES * SAMPLES)


def rounded_square(u, v):
    r, lo, hi = 0.2, 0.03, 0.97
    cx = min(max(u, lo + r), hi - r)
    cy = min(max(v, lo + r), hi - r)
    return (lo <= u <= hi and lo <= v <= hi) and (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def plate(u, v):  # a white ring: the plate seen from above
    d = math.hypot(u - 0.5, v - 0.54)
    return 0.2 <= d <= 0.3


def dot(u, v):  # an amber dot at the top right
    return math.hypot(u - 0.74, v - 0.24) <= 0.1


def blend(under, over, amount):
    return tuple(round(a + (b - a) * amount) for a, b in zip(under, over))


def draw(size):
    """RGBA bytes, top row first."""
    teal, white, amber = (15, 118, 110), (250, 250, 249), (245, 158, 11)
    out = bytearray()
    for y in range(size):
        for x in range(size):
            alpha = coverage(rounded_square, x, y, size)
            colour = blend(teal, white, coverage(plate, x, y, size))
            colour = blend(colour, amber, coverage(dot, x, y, size))
            out += bytes(colour) + bytes([round(alpha * 255)])
    return bytes(out)


def png(size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def bmp_entry(size, rgba):
    """A 32-bit icon bitmap: rows bottom-up, pixels blue, green, red, alpha, then an empty mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        row = bytearray()
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_row = ((size + 31) // 32) * 4
    return header + b"".join(rows) + b"\0" * (mask_row * size)


def ico(images):
    """images: list of (size, bytes) in directory order."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def icns(entries):
    body = b"".join(kind + struct.pack(">I", len(data) + 8) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    top = Path(__file__).resolve().parent.parent
    pictures = {size: draw(size) for size in (16, 32, 128, 256)}
    icons = top / "icons"
    icons.mkdir(exist_ok=True)
    (icons / "32x32.png").write_bytes(png(32, pictures[32]))
    (icons / "128x128.png").write_bytes(png(128, pictures[128]))
    (icons / "128x128@2x.png").write_bytes(png(256, pictures[256]))
    (icons / "icon.ico").write_bytes(ico([
        (16, bmp_entry(16, pictures[16])),
        (32, bmp_entry(32, pictures[32])),
        (128, bmp_entry(128, pictures[128])),
        (256, png(256, pictures[256])),
    ]))
    (icons / "icon.icns").write_bytes(icns([
        (b"icp4", png(16, pictures[16])),
        (b"icp5", png(32, pictures[32])),
        (b"ic07", png(128, pictures[128])),
        (b"ic08", png(256, pictures[256])),
    ]))
    lines = []
    for y in range(16):
        row = pictures[16][y * 64:(y + 1) * 64]
        lines.append(", ".join(str(b) for b in row) + ",")
    (top / "config" / "default_window_icon.inc").write_text(
        "// Written by tools/make_icons.py: 16 x 16 RGBA, top row first.\n" + "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
