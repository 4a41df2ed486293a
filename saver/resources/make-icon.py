#!/usr/bin/env python3
"""Draws the saver's icon, a turning picture cube, as a 32 x 32 icon of 16
colours (4 bits a pixel, the standard VGA palette) and writes Facetry.ico.

Run it from this folder when the drawing changes; the icon is committed."""

import struct

SIZE = 32
# The 16 colours of the standard VGA palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_BLUE, GREY, RED, YELLOW, BLUE, CYAN, WHITE = 0, 4, 8, 9, 11, 12, 14, 15


def inside(point, polygon):
    """Even-odd rule at the pixel's centre."""
    x, y = point
    result = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            result = not result
    return result


# The cube seen from above a corner: top, left and right faces.
TOP = [(16, 2), (29, 9), (16, 16), (3, 9)]
LEFT = [(3, 9), (16, 16), (16, 30), (3, 23)]
RIGHT = [(16, 16), (29, 9), (29, 23), (16, 30)]
# A small "picture" on each face: a sun on the top, hills on the sides.
SUN = [(14, 7), (18, 7), (19, 9), (18, 11), (14, 11), (13, 9)]
LEFT_HILL = [(5, 20), (9, 16), (14, 22), (14, 26), (5, 21)]
RIGHT_HILL = [(18, 24), (22, 18), (27, 17), (27, 21), (18, 26)]


def colour_at(x, y):
    centre = (x + 0.5, y + 0.5)
    for polygon, colour in ((SUN, WHITE), (LEFT_HILL, YELLOW), (RIGHT_HILL, CYAN), (TOP, YELLOW), (LEFT, RED),
                            (RIGHT, BLUE)):
        if inside(centre, polygon):
            if polygon is TOP and not inside(centre, SUN):
                return GREY if (x + y) % 7 == 0 else YELLOW
            return colour
    return None


def edge(x, y, pixels):
    """Outline: a covered pixel next to an uncovered one or on a face border."""
    here = pixels[y][x]
    if here is None:
        return False
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        nx, ny = x + dx, y + dy
        if not (0 <= nx < SIZE and 0 <= ny < SIZE) or pixels[ny][nx] is None:
            return True
    return False


def main():
    pixels = [[colour_at(x, y) for x in range(SIZE)] for y in range(SIZE)]
    outlined = [[BLACK if edge(x, y, pixels) else pixels[y][x] for x in range(SIZE)] for y in range(SIZE)]

    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):  # bitmap rows are bottom-up
        row = outlined[y]
        xor = bytearray()
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor.append(hi << 4 | lo)
        xor_rows.append(bytes(xor))
        mask = 0
        for x in range(SIZE):
            mask = mask << 1 | (1 if row[x] is None else 0)
        and_rows.append(struct.pack(">I", mask))
    xor_bits, and_bits = b"".join(xor_rows), b"".join(and_rows)

    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor_bits) + len(and_bits), 0, 0, 16, 0)
    image = header + palette + xor_bits + and_bits
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    with open("Facetry.ico", "wb") as out:
        out.write(directory + image)
    for row in outlined:
        print("".join("." if c is None else "0123456789ABCDEF"[c] for c in row))


if __name__ == "__main__":
    main()
