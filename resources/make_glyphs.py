#!/usr/bin/env python3
"""Writes the arrow glyphs of the numeric field's spin buttons as 4-bit BMP files.

CU_UP (9 x 8): a black triangle pointing up in rows 0-4, row 0 the centre pixel, each row one
pixel wider on each side; rows 5-7 white. CU_DN (9 x 7): the triangle pointing down in rows
0-4; rows 5-6 white. Black on white, the standard 16-colour palette, white drawn transparent.
Run from this folder: python3 make_glyphs.py
"""
import struct

# The standard 16-colour palette as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, WHITE = 0, 15
WIDTH = 9


def triangle_row(half_width):
    """Nine pixels, black from the centre out to half_width on each side."""
    return [BLACK if abs(x - 4) <= half_width else WHITE for x in range(WIDTH)]


def bmp(rows):
    height = len(rows)
    stride = ((WIDTH * 4 + 31) // 32) * 4
    pixels = b""
    for row in reversed(rows):  # bottom-up
        packed = bytearray()
        for x in range(0, WIDTH, 2):
            high = row[x]
            low = row[x + 1] if x + 1 < WIDTH else 0
            packed.append(high << 4 | low)
        pixels += bytes(packed) + b"\0" * (stride - len(packed))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, height, 1, 4, 0, len(pixels),
                       2835, 2835, 16, 0)
    return header + info + palette + pixels


def main():
    white = [WHITE] * WIDTH
    up = [triangle_row(row) for row in range(5)] + [white] * 3
    down = [triangle_row(4 - row) for row in range(5)] + [white] * 2
    with open("cu_up.bmp", "wb") as f:
        f.write(bmp(up))
    with open("cu_dn.bmp", "wb") as f:
        f.write(bmp(down))


if __name__ == "__main__":
    main()
