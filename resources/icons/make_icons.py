#!/usr/bin/env python3
"""Draws Velmora's memo icon: a pale yellow note with an orange glued edge, three lines of
text and a dog-eared lower right corner, from one list of shapes on a 16 x 16 grid.

Writes, into this folder:
  memo.ico         the window's and the tray's icon: two 16 x 16 images, 256 colours and
                   16 colours (the standard palette), each with its transparency mask
  velmora.svg      the application icon for the desktop, scalable
  velmora-N.png    the application icon at N x N pixels for desktops that want bitmaps
Run from this folder: python3 make_icons.py
"""
import struct
import zlib

OUTLINE = (0x6B, 0x5A, 0x2E)
PAPER = (0xFF, 0xF4, 0xA8)
GLUED_EDGE = (0xF2, 0xA9, 0x3B)
INK = (0x7A, 0x86, 0xA8)
FLAP = (0xE0, 0xCF, 0x70)

# Polygons in drawing order, later ones over earlier ones; grid units, (0, 0) top left.
SHAPES = [
    (OUTLINE, [(1, 1), (15, 1), (15, 11), (11, 15), (1, 15)]),
    (PAPER, [(2, 2), (14, 2), (14, 10.6), (10.6, 14), (2, 14)]),
    (GLUED_EDGE, [(2, 2), (14, 2), (14, 5), (2, 5)]),
    (INK, [(4, 7), (12, 7), (12, 8), (4, 8)]),
    (INK, [(4, 9), (12, 9), (12, 10), (4, 10)]),
    (INK, [(4, 11), (9, 11), (9, 12), (4, 12)]),
    (OUTLINE, [(10.5, 10.5), (15, 10.5), (10.5, 15)]),
    (FLAP, [(11.5, 11.5), (13.1, 11.5), (11.5, 13.1)]),
]
GRID = 16

# The standard 16-colour palette as (red, green, blue).
PALETTE16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# The 16-colour image, chosen by eye: the nearest colour by distance would turn the paper grey.
IN_16_COLOURS = {OUTLINE: (0x00, 0x00, 0x00), PAPER: (0xFF, 0xFF, 0xFF),
                 GLUED_EDGE: (0xFF, 0xFF, 0x00), INK: (0x80, 0x80, 0x80),
                 FLAP: (0xC0, 0xC0, 0xC0)}


def inside(points, x, y):
    """Even-odd rule: whether the point (x, y) lies inside the polygon."""
    result = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            result = not result
    return result


def colour_at(x, y):
    """The colour of the topmost shape at grid point (x, y), or None where transparent."""
    found = None
    for colour, points in SHAPES:
        if inside(points, x, y):
            found = colour
    return found


def pixel_art():
    """16 x 16 rows of colours or None, sampled at the pixel centres: crisp, no blending."""
    return [[colour_at(x + 0.5, y + 0.5) for x in range(GRID)] for y in range(GRID)]


def rgba(size, samples=4):
    """size x size RGBA rows, each pixel averaged over samples x samples points."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) * GRID / size,
                                  (py + (sy + 0.5) / samples) * GRID / size)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = samples * samples
            row.append((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def nearest(palette, colour):
    colour = IN_16_COLOURS.get(colour, colour) if palette is PALETTE16 else colour
    return min(range(len(palette)),
               key=lambda i: sum((p - c) ** 2 for p, c in zip(palette[i], colour)))


def dib(art, palette, bits):
    """One icon image: BITMAPINFOHEADER, palette, colour bits and AND mask, rows bottom up."""
    size = len(art)
    stride = ((size * bits + 31) // 32) * 4
    mask_stride = ((size + 31) // 32) * 4
    colours, mask = b"", b""
    for row in reversed(art):
        indices = [0 if c is None else nearest(palette, c) for c in row]
        packed = bytearray()
        if bits == 8:
            packed.extend(indices)
        else:
            for x in range(0, size, 2):
                packed.append(indices[x] << 4 | indices[x + 1])
        colours += bytes(packed) + b"\0" * (stride - len(packed))
        bits_row = 0
        for c in row:
            bits_row = bits_row << 1 | (c is None)
        packed_mask = bits_row.to_bytes(size // 8, "big")
        mask += packed_mask + b"\0" * (mask_stride - len(packed_mask))
    entries = palette + [(0, 0, 0)] * ((1 << bits) - len(palette))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in entries)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0,
                         len(colours) + len(mask), 0, 0, 0, 0)
    return header + table + colours + mask


def ico(images):
    """An .ico file of (size, bits, dib bytes) images."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        out += struct.pack("<BBBBHHII", size, size, 16 if bits == 4 else 0, 0, 1, bits,
                           len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in images)


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    def number(v):
        return f"{v:g}"

    body = "".join(
        f'  <polygon fill="#{r:02x}{g:02x}{b:02x}" points="'
        + " ".join(f"{number(x)},{number(y)}" for x, y in points) + '"/>\n'
        for (r, g, b), points in SHAPES)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
            f'viewBox="0 0 {GRID} {GRID}">\n{body}</svg>\n')


def main():
    art = pixel_art()
    colours = sorted({c for row in art for c in row if c is not None})
    with open("memo.ico", "wb") as f:
        f.write(ico([(16, 8, dib(art, colours, 8)), (16, 4, dib(art, PALETTE16, 4))]))
    with open("velmora.svg", "w", encoding="ascii") as f:
        f.write(svg())
    with open("velmora-16.png", "wb") as f:
        f.write(png([[c + (255,) if c else (0, 0, 0, 0) for c in row] for row in art]))
    for size in (32, 48, 64, 128, 256):
        with open(f"velmora-{size}.png", "wb") as f:
            f.write(png(rgba(size)))


if __name__ == "__main__":
    main()
