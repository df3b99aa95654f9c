#!/usr/bin/env python3
"""Looks at an X screen from outside, through libX11 (ctypes: no package beyond the X library itself).

    sampler.py DISPLAY T0 END OUT.json [RATE=300]

T0 and END are wall-clock times (seconds since the epoch). First the whole screen is read as fast as it
goes until it is not blank (not a single colour): that moment, from T0, is the first paint. From then on
the pixel in the centre of the screen is read RATE times a second until END. Writes
{"first_paint": seconds or null, "samples": [[seconds from T0, 0xRRGGBB], ...]}.
"""
import ctypes
import ctypes.util
import json
import os
import sys
import time

ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)
Z_PIXMAP = 2


class XImage(ctypes.Structure):
    # The leading members of Xlib's XImage, up to the ones read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def main():
    display_name, t0, end, out = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    rate = float(sys.argv[5]) if len(sys.argv) > 5 else 300.0
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XGetPixel.restype = ctypes.c_ulong
    x.XGetPixel.argtypes = [ctypes.POINTER(XImage), ctypes.c_int, ctypes.c_int]
    x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]

    display = x.XOpenDisplay(display_name.encode())
    if not display:
        sys.exit(f"[sampler] cannot open display {display_name}")
    root = x.XDefaultRootWindow(display)
    width, height = x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0)

    first_paint = None
    while time.time() < end:
        image = x.XGetImage(display, root, 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
        now = time.time()
        if image:
            data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
            step = image.contents.bits_per_pixel // 8
            x.XDestroyImage(image)
            if data != data[:step] * (len(data) // step):
                first_paint = now - t0
                break
        time.sleep(0.005)

    samples = []
    interval = 1.0 / rate
    cx, cy = width // 2, height // 2
    next_at = time.time()
    while True:
        now = time.time()
        if now >= end:
            break
        image = x.XGetImage(display, root, cx, cy, 1, 1, ALL_PLANES, Z_PIXMAP)
        if image:
            samples.append([round(now - t0, 4), x.XGetPixel(image, 0, 0) & 0xFFFFFF])
            x.XDestroyImage(image)
        next_at += interval
        delay = next_at - time.time()
        if delay > 0:
            time.sleep(delay)
        else:
            next_at = time.time()
    # Written under another name and renamed, so that the reader never sees half of it.
    with open(out + ".part", "w") as f:
        json.dump({"first_paint": first_paint, "samples": samples}, f)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
