#!/usr/bin/env python3
"""Draws the Homebrew Channel's icon of pointchip, 128 by 48:
    scripts/icon.py platform/font/glyphs.txt platform/wii/icon.png
The on-screen keypad with a key held under the crosshair, and the name in
the game screen's own font, twice its size."""
import struct
import sys
import zlib

W, H = 128, 48
WHITE, BLACK, GREY, HELD, LIT = (255, 255, 255), (0, 0, 0), (0x77, 0x77, 0x77), (0xFF, 0x77, 0x77), (0xFF, 0x44, 0x44)


def glyphs(path):
    rows, code = {}, None
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith("char "):
            code = int(line[5:9], 16)
            rows[code] = []
        elif code is not None and len(rows[code]) < 8 and len(line) >= 8 and set(line[:8]) <= {"#", "."}:
            rows[code].append(line[:8])
    return rows


def main():
    font = glyphs(sys.argv[1])
    px = [[WHITE] * W for _ in range(H)]

    def rect(x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                if 0 <= i < W and 0 <= j < H:
                    px[j][i] = c

    # The keypad: 4 by 4 squares of 10 with 1 between, key 5 held.
    for i in range(16):
        rect(2 + 11 * (i % 4), 2 + 11 * (i // 4), 10, 10, HELD if i == 5 else GREY)
    cx, cy = 2 + 11 + 5, 2 + 11 + 5
    for d in range(3, 8):
        for x, y in ((cx - d, cy), (cx + d, cy), (cx, cy - d), (cx, cy + d)):
            px[y][x] = BLACK
    px[cy][cx] = (0xDD, 0x33, 0x33)

    def text(s, x, y, c):
        for k, ch in enumerate(s):
            for j, row in enumerate(font.get(ord(ch), ["........"] * 8)):
                for i, bit in enumerate(row):
                    if bit == "#":
                        rect(x + 16 * k + 2 * i, y + 2 * j, 2, 2, c)

    text("point", 47, 6, BLACK)
    text("chip", 47, 26, LIT)

    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    open(sys.argv[2], "wb").write(png)


if __name__ == "__main__":
    main()
