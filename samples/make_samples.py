#!/usr/bin/env python3
"""Draws the sample pictures that `make run` opens: small BMP files at
1, 4 and 8 bits per pixel, made from scratch so they are ours to ship."""
import math
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent


def write_bmp(path, width, height, bits, palette, pixel):
    """pixel(x, y) gives a palette index; y counts from the top."""
    row_bits = width * bits
    stride = (row_bits + 31) // 32 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom-up
        row = bytearray(stride)
        for x in range(width):
            value = pixel(x, y)
            bit = x * bits
            shift = 8 - bits - bit % 8
            row[bit // 8] |= value << shift
        rows.append(bytes(row))
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(colours)
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data),
                       2835, 2835, len(palette), 0)
    path.write_bytes(header + info + colours + data)


def sunset():
    """8 bits: a sky gradient, a sun and two ranges of hills over water."""
    palette = []
    for i in range(128):  # sky: deep blue at the top, light blue, orange at the horizon
        t = i / 127
        if t < 0.6:
            u = t / 0.6
            palette.append((int(10 + 70 * u), int(20 + 120 * u), int(180 + 75 * u)))
        else:
            u = (t - 0.6) / 0.4
            palette.append((int(80 + 175 * u), int(140 - 40 * u), int(255 - 230 * u)))
    for i in range(32):  # hills, dark to light green
        t = i / 31
        palette.append((int(10 + 40 * t), int(90 + 110 * t), int(10 + 40 * t)))
    for i in range(32):  # water, dark to light blue
        t = i / 31
        palette.append((int(10 + 60 * t), int(30 + 80 * t), int(90 + 120 * t)))
    for i in range(64):  # the sun, yellow to white
        t = i / 63
        palette.append((255, int(200 + 55 * t), int(60 + 195 * t)))

    def pixel(x, y):
        horizon = 130
        far = horizon - 25 - 12 * math.sin(x / 23.0) - 6 * math.sin(x / 7.0)
        near = horizon - 8 - 10 * math.sin(x / 41.0 + 1.0)
        dx, dy = x - 100, y - 80
        if dx * dx + dy * dy < 28 * 28 and y < far:
            return 192 + min(63, int(63 - math.hypot(dx, dy) * 2))
        if y < far:
            return min(127, int(y * 127 / horizon))
        if y < near:
            return 128 + 10 + (x // 3 + y) % 6
        if y < horizon:
            return 128 + 30 + (x + y) % 4
        ripple = (math.sin(x / 5.0 + y * 1.7) + 1) / 2
        return 128 + 40 + int(ripple * 20)

    write_bmp(HERE / "SUNSET.BMP", 320, 200, 8, palette, pixel)


def tiles():
    """4 bits: sixteen coloured tiles with a diagonal stripe pattern."""
    palette = [(0, 0, 0), (255, 255, 255), (200, 40, 40), (40, 200, 200),
               (180, 40, 160), (40, 160, 40), (40, 40, 200), (240, 240, 80),
               (240, 120, 30), (120, 80, 20), (250, 140, 140), (80, 80, 80),
               (140, 140, 140), (140, 250, 140), (100, 140, 250), (200, 200, 200)]

    def pixel(x, y):
        tile = (x // 40) + 4 * (y // 25)
        if (x + y) % 10 < 2:
            return 0
        return tile % 16

    write_bmp(HERE / "TILES.BMP", 160, 100, 4, palette, pixel)


def rings():
    """1 bit: concentric rings and a grid, black on white."""
    palette = [(255, 255, 255), (0, 0, 0)]

    def pixel(x, y):
        r = math.hypot(x - 160, y - 100)
        if int(r) % 16 < 3:
            return 1
        return 1 if (x % 40 == 0 or y % 40 == 0) else 0

    write_bmp(HERE / "RINGS.BMP", 320, 200, 1, palette, pixel)


if __name__ == "__main__":
    sunset()
    tiles()
    rings()
