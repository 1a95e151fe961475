#!/usr/bin/env python3
"""Draws the framework's three split cursors as 32x32 monochrome .cur files.

Run from this folder; the .cur files it writes are checked in beside it.
Each cursor is given as a picture: '#' black, '.' white, ' ' transparent.
"""
import struct

SIZE = 32


def blank():
    return [[' '] * SIZE for _ in range(SIZE)]


def put(pic, x, y, c):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        pic[y][x] = c


def outline(pic):
    # A white border around every black pixel, so the cursor shows on any background.
    black = [(x, y) for y in range(SIZE) for x in range(SIZE) if pic[y][x] == '#']
    for x, y in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE and pic[y + dy][x + dx] == ' ':
                    pic[y + dy][x + dx] = '.'


def arrow_v(pic, cx, tip_y, direction, length=5):
    # A filled triangle pointing up (direction -1) or down (+1) with its tip at (cx, tip_y).
    for i in range(length):
        for x in range(cx - i, cx + i + 1):
            put(pic, x, tip_y - direction * i, '#')


def arrow_h(pic, tip_x, cy, direction, length=5):
    for i in range(length):
        for y in range(cy - i, cy + i + 1):
            put(pic, tip_x - direction * i, y, '#')


def row_split():
    # Two horizontal lines with arrows up and down: resizing rows.
    pic = blank()
    c = 15
    for x in range(c - 8, c + 9):
        put(pic, x, c - 1, '#')
        put(pic, x, c + 1, '#')
    for y in range(c - 7, c - 1):
        put(pic, c, y, '#')
    for y in range(c + 2, c + 8):
        put(pic, c, y, '#')
    arrow_v(pic, c, c - 8, -1)
    arrow_v(pic, c, c + 8, +1)
    outline(pic)
    return pic, (c, c)


def col_split():
    # Two vertical lines with arrows left and right: resizing columns.
    pic = blank()
    c = 15
    for y in range(c - 8, c + 9):
        put(pic, c - 1, y, '#')
        put(pic, c + 1, y, '#')
    for x in range(c - 7, c - 1):
        put(pic, x, c, '#')
    for x in range(c + 2, c + 8):
        put(pic, x, c, '#')
    arrow_h(pic, c - 8, c, -1)
    arrow_h(pic, c + 8, c, +1)
    outline(pic)
    return pic, (c, c)


def small_arrows():
    # Four small arrows around a point: resizing at a crossing of bars.
    pic = blank()
    c = 15
    for i in range(-6, 7):
        put(pic, c + i, c, '#')
        put(pic, c, c + i, '#')
    arrow_v(pic, c, c - 7, -1, 4)
    arrow_v(pic, c, c + 7, +1, 4)
    arrow_h(pic, c - 7, c, -1, 4)
    arrow_h(pic, c + 7, c, +1, 4)
    outline(pic)
    return pic, (c, c)


def cursor_file(pic, hotspot):
    # Monochrome DIB: header, two-colour table, XOR rows then AND rows, bottom-up, 4 bytes a row.
    xor_rows = []
    and_rows = []
    for y in range(SIZE - 1, -1, -1):
        xor_bits = 0
        and_bits = 0
        for x in range(SIZE):
            c = pic[y][x]
            bit = 1 << (31 - x)
            if c == ' ':
                and_bits |= bit
            elif c == '.':
                xor_bits |= bit
        xor_rows.append(struct.pack('>I', xor_bits))
        and_rows.append(struct.pack('>I', and_bits))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    colours = struct.pack('<II', 0x000000, 0xFFFFFF)
    image = header + colours + b''.join(xor_rows) + b''.join(and_rows)
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 2, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


for name, make in (('SmallArrows.cur', small_arrows), ('ColumnSplit.cur', col_split),
                   ('RowSplit.cur', row_split)):
    pic, hotspot = make()
    with open(name, 'wb') as f:
        f.write(cursor_file(pic, hotspot))
