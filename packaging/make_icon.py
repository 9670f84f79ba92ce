#!/usr/bin/env python3
"""Draws the program's icon, packaging/mosalix.png: 32 x 32 pixels in the 16
standard colours, part of a sudoku grid with black digits on a yellow, a green,
a cyan and a grey block; and the same picture with each pixel made 2 x 2 and
4 x 4, mosalix-64.png and mosalix-128.png, for desktops that show bigger icons.
Run it again after changing the drawing; the PNGs are kept in the repository
so that building needs no Python."""
import os
import struct
import zlib

# The 16 standard colours; the picture uses indices into this table.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, GREY, SILVER, LIME, YELLOW, AQUA = 0, 8, 7, 10, 11, 14

# 3 x 5 digits, one string of three pixels per row.
DIGITS = {
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"],
    "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"],
    "9": ["111", "101", "111", "001", "111"],
}

# Four blocks of 2 x 2 cells, row by row; "." is an empty cell.
BLOCKS = [
    (YELLOW, ["53", ".7"]),
    (LIME, ["6.", "19"]),
    (AQUA, [".9", "8."]),
    (SILVER, ["4.", "26"]),
]

SIZE = 32
# Each block is 15 pixels: a cell of 7, a thin grey line, a cell of 7. The
# blocks are 2 pixels apart, the black line between boxes; being a piece cut
# out of a larger grid, the picture has no outer border.
BLOCK = 15
CELL = 7


def draw():
    pixels = [[BLACK] * SIZE for _ in range(SIZE)]
    for b, (colour, rows) in enumerate(BLOCKS):
        bx = (b % 2) * (BLOCK + 2)
        by = (b // 2) * (BLOCK + 2)
        for y in range(BLOCK):
            for x in range(BLOCK):
                thin = x == CELL or y == CELL
                pixels[by + y][bx + x] = GREY if thin else colour
        for r in range(2):
            for c in range(2):
                digit = rows[r][c]
                if digit == ".":
                    continue
                left = bx + c * (CELL + 1) + 2
                top = by + r * (CELL + 1) + 1
                for y, line in enumerate(DIGITS[digit]):
                    for x, bit in enumerate(line):
                        if bit == "1":
                            pixels[top + y][left + x] = BLACK
    return pixels


def scaled(pixels, k):
    """Each pixel as a k x k square: the icon keeps its sharp pixels."""
    return [[p for p in row for _ in range(k)] for row in pixels for _ in range(k)]


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    size = len(pixels)
    raw = b""
    for row in pixels:
        raw += b"\x00" + bytes((row[i] << 4) | row[i + 1] for i in range(0, size, 2))
    header = struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0)  # 4-bit palette
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    folder = os.path.dirname(os.path.abspath(__file__))
    picture = draw()
    for name, k in (("mosalix.png", 1), ("mosalix-64.png", 2), ("mosalix-128.png", 4)):
        out = os.path.join(folder, name)
        with open(out, "wb") as f:
            f.write(png(scaled(picture, k)))
        print(out)
