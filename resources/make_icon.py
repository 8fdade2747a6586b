#!/usr/bin/env python3
"""Draws zandrel's icon, MAINICON: one 32 x 32 image in the 16 colours of the standard VGA
palette, a monitor whose screen shows a landscape wallpaper. Writes the .ico file named on the
command line (resources/zandrel.ico, which is kept in the repository so that the build needs no
Python):

    python3 resources/make_icon.py resources/zandrel.ico
"""
import struct
import sys

SIZE = 32

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREEN, NAVY, TEAL, SILVER, GRAY, LIME, YELLOW, BLUE, AQUA, WHITE = (
    0, 2, 4, 6, 7, 8, 10, 11, 12, 14, 15)
CLEAR = None  # shows what lies beneath the icon


def draw():
    """The picture as rows of palette indices (or CLEAR), top row first."""
    px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    # The monitor: a black outline, a grey case, and the screen inside it.
    rect(1, 2, 30, 24, BLACK)
    rect(2, 3, 29, 23, SILVER)
    rect(3, 4, 28, 21, GRAY)
    rect(4, 5, 27, 20, BLUE)
    # Sky: lighter towards the horizon.
    rect(4, 12, 27, 20, AQUA)
    # The sun.
    cx, cy = 21, 9
    for y in range(5, 21):
        for x in range(4, 28):
            if (x - cx) ** 2 + (y - cy) ** 2 <= 7:
                px[y][x] = YELLOW
    # Two hills, the near one lighter.
    for x in range(4, 28):
        far = 15 + abs(x - 10) // 3
        near = 17 + abs(x - 22) // 4
        for y in range(min(far, 21), 21):
            px[y][x] = GREEN
        for y in range(min(near, 21), 21):
            px[y][x] = LIME
    # A cloud.
    rect(7, 7, 11, 8, WHITE)
    rect(8, 6, 10, 6, WHITE)
    # The power light.
    px[22][26] = LIME
    # The stand.
    rect(13, 25, 18, 27, BLACK)
    rect(14, 25, 17, 26, GRAY)
    rect(8, 27, 23, 29, BLACK)
    rect(9, 28, 22, 28, SILVER)
    return px


def ico(px):
    """The .ico file: a directory of one entry, then a 4-bit DIB of twice the height (the
    colour bits, then the AND mask that marks the clear pixels), rows from the bottom up."""
    xor = bytearray()
    mask = bytearray()
    for row in reversed(px):
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor.append(hi << 4 | lo)
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (1 if row[x] is None else 0)
        mask += bits.to_bytes(SIZE // 8, "big")  # rows of 32 bits need no padding
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, len(xor) + len(mask),
                         0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as f:
        f.write(ico(draw()))
