#!/usr/bin/env python3
"""Draws the tuning knob's two cursors and writes them as .cur files.

Both are 32 x 32 one-bit cursors with the hot spot at (11, 4), the middle of
a 23 x 9 double-headed curved arrow, white with a black outline, in the top
left corner. "DOWN" is bowed downward with its heads at the top corners; "UP"
is the same figure mirrored top to bottom. Run it again after changing the
figure: the .cur files beside it are its output and are kept in the tree.
"""
import os
import struct

# The white inside of "DOWN"; the outline is every pixel next to it.
DOWN_INSIDE = [
    ".......................",
    ".oooo.............oooo.",
    ".ooo...............ooo.",
    ".ooo...............ooo.",
    ".o..o.............o..o.",
    ".....o...........o.....",
    "......o.........o......",
    ".......ooooooooo.......",
    ".......................",
]
SIZE = 32
HOT_SPOT = (11, 4)


def outlined(inside):
    """'o' white, 'X' black outline, '.' transparent."""
    h, w = len(inside), len(inside[0])
    rows = []
    for y in range(h):
        row = ""
        for x in range(w):
            if inside[y][x] == "o":
                row += "o"
                continue
            near = any(inside[y + dy][x + dx] == "o"
                       for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                       if 0 <= y + dy < h and 0 <= x + dx < w)
            row += "X" if near else "."
        rows.append(row)
    return rows


def cursor_file(figure):
    xor_rows, and_rows = [], []
    for y in range(SIZE):
        xor_bits = and_bits = 0
        for x in range(SIZE):
            c = figure[y][x] if y < len(figure) and x < len(figure[0]) else "."
            bit = 1 << (31 - x)
            if c == "o":
                xor_bits |= bit
            elif c == ".":
                and_bits |= bit  # transparent: the screen shows through
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    # Bitmap rows are stored bottom-up.
    image = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 1, 0, 0, 0, 0, 2, 0)
    image += bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image += b"".join(reversed(xor_rows)) + b"".join(reversed(and_rows))
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16)
    return header + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    down = outlined(DOWN_INSIDE)
    up = list(reversed(down))
    for name, figure in (("KnobDown.cur", down), ("KnobUp.cur", up)):
        with open(os.path.join(here, name), "wb") as f:
            f.write(cursor_file(figure))
        print(name)
        print("\n".join(figure))


if __name__ == "__main__":
    main()
