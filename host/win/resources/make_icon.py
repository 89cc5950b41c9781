#!/usr/bin/env python3
"""Draws the application icon (an orb with a ring) and writes quillon.ico.

One image per size the shell asks for: 16, 24, 32, 48 and 64 pixels as 32-bit DIBs, 256 pixels as
PNG (the form Windows expects at that size). Standard library only, so it runs anywhere:
    python3 host/win/resources/make_icon.py
"""
import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 256)
OUTER = (0x24, 0x3B, 0x8F)   # deep indigo at the rim
INNER = (0x6F, 0xA8, 0xFF)   # light blue at the highlight
RING = (0xF4, 0xF7, 0xFF)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def pixel(size, px, py):
    """RGBA of one pixel, with 4 × 4 supersampling for smooth edges."""
    acc = [0.0, 0.0, 0.0, 0.0]
    samples = 4
    radius = size * 0.46
    centre = size / 2.0
    ring_radius = radius * 0.52
    ring_width = max(radius * 0.13, 0.9)
    for sy in range(samples):
        for sx in range(samples):
            x = px + (sx + 0.5) / samples
            y = py + (sy + 0.5) / samples
            d = math.hypot(x - centre, y - centre)
            if d > radius:
                continue
            # Highlight up and to the left, like light falling on a sphere.
            hd = math.hypot(x - size * 0.38, y - size * 0.34) / (radius * 1.5)
            colour = mix(INNER, OUTER, min(hd, 1.0))
            if abs(d - ring_radius) < ring_width / 2:
                colour = RING
            acc[0] += colour[0]
            acc[1] += colour[1]
            acc[2] += colour[2]
            acc[3] += 255
    n = samples * samples
    alpha = acc[3] / n
    if alpha == 0:
        return (0, 0, 0, 0)
    covered = acc[3] / 255
    return (round(acc[0] / covered), round(acc[1] / covered), round(acc[2] / covered), round(alpha))


def image(size):
    return [[pixel(size, x, y) for x in range(size)] for y in range(size)]


def dib(size, rows):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def png(size, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def main():
    frames = []
    for size in SIZES:
        rows = image(size)
        frames.append((size, png(size, rows) if size == 256 else dib(size, rows)))
    directory = struct.pack('<HHH', 0, 1, len(frames))
    offset = 6 + 16 * len(frames)
    entries = b''
    for size, data in frames:
        dim = 0 if size == 256 else size
        entries += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'quillon.ico')
    with open(out, 'wb') as f:
        f.write(directory + entries + b''.join(data for _, data in frames))


if __name__ == '__main__':
    main()
