#!/usr/bin/env python3
# Draws the password keypad's bitmaps: the ten digits (32 x 24, black on
# white, so that an AND keeps the button face around them) and the keypad
# picture of the login dialog's two keypad buttons (24 x 18, the drawn part
# 16 x 12 at 8, 6). Run it again after changing a glyph; the BMP files are
# kept in the repository.
import os
import struct

GLYPHS = {
    '0': ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    '1': ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    '2': ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    '3': ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    '4': ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    '5': ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    '6': ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    '7': ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    '8': ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    '9': ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}
NUMBERS = {'0': 180, '1': 170, '2': 173, '3': 174, '4': 175, '5': 176, '6': 177, '7': 178, '8': 179,
           '9': 172}


def write_bmp(path, width, height, pixels):
    # 24-bit, bottom-up rows padded to 4 bytes; pixels[y][x] = (r, g, b).
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixels[y][x]
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def digit(ch):
    width, height, scale = 32, 24, 3
    pixels = [[(255, 255, 255)] * width for _ in range(height)]
    left, top = (width - 5 * scale) // 2, (height - 7 * scale) // 2
    for gy, line in enumerate(GLYPHS[ch]):
        for gx, bit in enumerate(line):
            if bit == '1':
                for dy in range(scale):
                    for dx in range(scale):
                        pixels[top + gy * scale + dy][left + gx * scale + dx] = (0, 0, 0)
    return width, height, pixels


def keypad():
    # A small keypad: a frame with three rows of three keys, in dark blue.
    width, height = 24, 18
    pixels = [[(255, 255, 255)] * width for _ in range(height)]
    ink = (0, 0, 128)
    ox, oy = 8, 6
    for x in range(16):
        pixels[oy][ox + x] = ink
        pixels[oy + 11][ox + x] = ink
    for y in range(12):
        pixels[oy + y][ox] = ink
        pixels[oy + y][ox + 15] = ink
    for row in range(3):
        for col in range(3):
            for dy in range(2):
                for dx in range(3):
                    pixels[oy + 2 + row * 3 + dy][ox + 2 + col * 4 + dx] = ink
    return width, height, pixels


here = os.path.dirname(os.path.abspath(__file__))
for ch, number in NUMBERS.items():
    write_bmp(os.path.join(here, 'digit%d.bmp' % number), *digit(ch))
write_bmp(os.path.join(here, 'keypad181.bmp'), *keypad())
