#!/usr/bin/env python3
"""Writes the X display Wine draws on (DISPLAY, or --display) to a PNG file.

    wine-screenshot.py OUT.png [--display :97] [--crop X,Y,W,H]

Reads the root window through libX11 (no xwd or ImageMagick needed), so it sees what Wine put on
the virtual display: topmost windows, the tray, Notepad.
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--display", default=os.environ.get("DISPLAY", ":97"))
    parser.add_argument("--crop", help="X,Y,W,H")
    args = parser.parse_args()
    crop = tuple(int(v) for v in args.crop.split(",")) if args.crop else None
    write_png(args.out, *grab(args.display, crop))


if __name__ == "__main__":
    main()
