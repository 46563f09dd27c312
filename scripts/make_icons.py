#!/usr/bin/env python3
"""Draws the project's own icon artwork and writes it as uncompressed 24-bit .ico files:
resources/manufacturer.ico (32 x 32, the maker's "V" mark) and resources/device.ico
(48 x 48, a pressure transmitter with its dial). Run it again only to change the artwork."""
import struct
import sys
from pathlib import Path


def ico(width, height, pixel):
    stride = (width * 3 + 3) & ~3
    mask_stride = ((width + 31) // 32) * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    xor = b"".join(rows)
    andmask = b"\0" * (mask_stride * height)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 24, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    image = header + xor + andmask
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 24, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def maker(x, y):
    blue = (0, 70, 140)
    white = (245, 245, 245)
    if x in (0, 31) or y in (0, 31):
        return (0, 40, 90)
    # a "V" of two strokes meeting at the bottom centre
    t = (y - 6) / 20
    if 0 <= t <= 1:
        left = 6 + 9.5 * t
        right = 25 - 9.5 * t
        if abs(x - left) < 2.2 or abs(x - right) < 2.2:
            return white
    return blue


def device(x, y):
    grey = (200, 200, 205)
    body = (60, 90, 130)
    dial = (250, 250, 240)
    red = (200, 30, 30)
    cx, cy = 24, 18
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    if d2 <= 121:  # dial face, radius 11, with a needle
        if d2 >= 100:
            return body
        if abs((x - cx) + (y - cy)) <= 1 and x >= cx and y <= cy:
            return red
        return dial
    if 16 <= x <= 32 and 29 <= y <= 40:  # housing below the dial
        return body
    if 21 <= x <= 27 and 40 < y <= 46:  # process connection
        return (120, 120, 120)
    return grey


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources")
    (out / "manufacturer.ico").write_bytes(ico(32, 32, maker))
    (out / "device.ico").write_bytes(ico(48, 48, device))


if __name__ == "__main__":
    main()
