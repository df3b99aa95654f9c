#!/usr/bin/env python3
"""Samples a 16x16 box at the centre of an X display's root window through XGetImage (which sees what
both scene graphs draw on Xvfb) for a number of seconds, as often as it can, and prints how many samples
were black and the longest black stretch in milliseconds.

    sample_centre.py DISPLAY WIDTHxHEIGHT SECONDS NAME
"""
import ctypes
import sys
import time

display, size, seconds, name = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
width, height = (int(v) for v in size.split("x"))
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
dpy = x11.XOpenDisplay(display.encode())
if not dpy:
    sys.exit(f"cannot open {display}")
root = x11.XDefaultRootWindow(dpy)
BOX, Z_PIXMAP, ALL_PLANES = 16, 2, 0xFFFFFFFF


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage; the rest is not read.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


samples, black, distinct = 0, [], set()
start = time.monotonic()
while time.monotonic() - start < seconds:
    pointer = x11.XGetImage(dpy, root, width // 2 - BOX // 2, height // 2 - BOX // 2, BOX, BOX, ALL_PLANES,
                            Z_PIXMAP)
    if not pointer:
        continue
    image = ctypes.cast(pointer, ctypes.POINTER(XImage)).contents
    data = bytes(image.data[:image.bytes_per_line * BOX])
    x11.XFree(ctypes.cast(image.data, ctypes.c_void_p))
    x11.XFree(pointer)
    samples += 1
    distinct.add(data)
    black.append((time.monotonic(), max(data[i] for i in range(len(data)) if i % 4 != 3) < 16))
longest, run_start = 0.0, None
for stamp, is_black in black:
    if is_black and run_start is None:
        run_start = stamp
    elif not is_black and run_start is not None:
        longest, run_start = max(longest, stamp - run_start), None
elapsed = time.monotonic() - start
print(f"centre samples player[{name}]: {samples} in {elapsed:.1f} s ({samples / elapsed:.0f}/s, "
      f"{len(distinct)} different), black {sum(b for _, b in black)}, longest black {longest * 1000:.0f} ms")
