#!/usr/bin/env python3
"""Writes the X display Wine draws on (DISPLAY, or --display) to a PNG file, or compares the
disc round a point in one PNG with the disc round a point in another.

    wine-screenshot.py OUT.png [--display :97] [--crop X,Y,W,H]
    wine-screenshot.py --compare A.png,X,Y B.png,X,Y --radius R [--tolerance T]

Reads the root window through libX11 (no xwd or ImageMagick needed), so it sees what Wine put on
the virtual display: topmost windows, the tray, Notepad. The comparison reads 8-bit RGB and RGBA
PNGs without any imaging library, prints the mean difference of the discs' colour channels and
fails when it exceeds T (0 to 255).
"""
import argparse
import ctypes
import ctypes.util
import os
import struct
import sys
import zlib


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
    ]


Z_PIXMAP = 2
ALL_PLANES = ctypes.c_ulong(-1 & 0xFFFFFFFFFFFFFFFF)


def grab(display_name, crop):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        sys.exit(f"wine-screenshot: cannot open display {display_name}")
    try:
        if crop is None:
            crop = (0, 0, x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0))
        x, y, w, h = crop
        image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, w, h, ALL_PLANES, Z_PIXMAP)
        if not image:
            sys.exit("wine-screenshot: XGetImage failed")
        img = image.contents
        if img.bits_per_pixel != 32:
            sys.exit(f"wine-screenshot: {img.bits_per_pixel} bits per pixel is not supported")
        raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        rows = []
        for row in range(img.height):
            line = raw[row * img.bytes_per_line:row * img.bytes_per_line + img.width * 4]
            # BGRX in memory on a little-endian server: reorder to RGB.
            rgb = bytearray(img.width * 3)
            rgb[0::3] = line[2::4]
            rgb[1::3] = line[1::4]
            rgb[2::3] = line[0::4]
            rows.append(b"\0" + bytes(rgb))
        return img.width, img.height, b"".join(rows)
    finally:
        x11.XCloseDisplay(display)


def write_png(path, width, height, scanlines):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(scanlines, 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def read_png(path):
    """(width, height, rows of RGB tuples) of a non-interlaced 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"wine-screenshot: {path} is not a PNG")
    offset, idat, header = 8, b"", None
    while offset < len(data):
        (length,) = struct.unpack(">I", data[offset:offset + 4])
        kind, body = data[offset + 4:offset + 8], data[offset + 8:offset + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        offset += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"wine-screenshot: {path}: only 8-bit RGB or RGBA without interlacing is read")
    step = 3 if colour == 2 else 4
    stride = width * step
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def disc(argument, radius):
    path, x, y = argument.rsplit(",", 2)
    width, height, rows = read_png(path)
    cx, cy = int(x), int(y)
    pixels = []
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            if dx * dx + dy * dy <= radius * radius:
                if not (0 <= cx + dx < width and 0 <= cy + dy < height):
                    sys.exit(f"wine-screenshot: the disc round ({cx}, {cy}) leaves {path}")
                pixels.append(rows[cy + dy][cx + dx])
    return pixels


def compare(first, second, radius, tolerance):
    a, b = disc(first, radius), disc(second, radius)
    mean = sum(abs(p - q) for pa, pb in zip(a, b) for p, q in zip(pa, pb)) / (3 * len(a))
    print(f"wine-screenshot: the discs differ by {mean:.1f} of 255 on average (tolerance {tolerance})")
    return mean <= tolerance


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out", nargs="?")
    parser.add_argument("--display", default=os.environ.get("DISPLAY", ":97"))
    parser.add_argument("--crop", help="X,Y,W,H")
    parser.add_argument("--compare", nargs=2, metavar="PNG,X,Y")
    parser.add_argument("--radius", type=int, default=20)
    parser.add_argument("--tolerance", type=float, default=12)
    args = parser.parse_args()
    if args.compare:
        sys.exit(0 if compare(*args.compare, args.radius, args.tolerance) else 1)
    if not args.out:
        parser.error("name the PNG to write")
    crop = tuple(int(v) for v in args.crop.split(",")) if args.crop else None
    write_png(args.out, *grab(args.display, crop))


if __name__ == "__main__":
    main()
