#!/usr/bin/python3
"""What a user writes to turn screen files into indexed PNGs with numpy and Pillow: the peer of
`s2draw convert` in bench/batch.sh. One Python process converts every file given.

    batch_pillow.py OUT_DIR FILE...     writes OUT_DIR/NAME.png for each FILE (NAME without its
                                        last extension)

The file is read as s2draw reads it: the signature "SEGA SATURN SCR" at its start; the map field
(little-endian at offset 33), the pattern field (little-endian at 49) and the colour field (24 bits
big-endian at 65); 64 x 64 big-endian map words from map field + 36; the pattern of word W as the
64 bytes from pattern field + 52 + 32 W; 256 big-endian colours from colour field + 16, each 5-bit
component times 8. Bytes past the end of the file read as 0.
"""
import os
import sys

import numpy as np
from PIL import Image

SIGNATURE = b"SEGA SATURN SCR"
TILES = 64
CELL = 8


def padded(data, start, length):
    """length bytes from start, zero past the end of data."""
    out = np.zeros(length, dtype=np.uint8)
    chunk = np.frombuffer(data[start:start + length], dtype=np.uint8)
    out[:chunk.size] = chunk
    return out


def convert(data):
    if data[:len(SIGNATURE)] != SIGNATURE:
        raise ValueError("not a screen file")
    head = padded(data, 0, 68).astype(np.int64)
    map_field = int(head[33] | head[34] << 8)
    pattern_field = int(head[49] | head[50] << 8)
    color_field = int(head[65] << 16 | head[66] << 8 | head[67])
    pattern_base = pattern_field + 52
    # The colour table's 1-based place is held as a single-precision number does.
    color_start = int(np.float32(color_field + 17)) - 1

    words = padded(data, map_field + 36, 2 * TILES * TILES).reshape(-1, 2).astype(np.int64)
    words = words[:, 0] << 8 | words[:, 1]
    reach = 32 * int(words.max()) + 64
    patterns = padded(data, pattern_base, reach)
    cells = patterns[32 * words[:, None] + np.arange(CELL * CELL)]
    indices = cells.reshape(TILES, TILES, CELL, CELL).transpose(0, 2, 1, 3).reshape(TILES * CELL, TILES * CELL)

    colors = padded(data, color_start, 512).reshape(-1, 2).astype(np.uint16)
    colors = colors[:, 0] << 8 | colors[:, 1]
    palette = np.stack([colors & 31, (colors >> 5) & 31, (colors >> 10) & 31], axis=1) * 8

    image = Image.fromarray(np.ascontiguousarray(indices), mode="P")
    image.putpalette(palette.astype(np.uint8).tobytes())
    return image


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = sys.argv[1]
    failed = 0
    for name in sys.argv[2:]:
        try:
            with open(name, "rb") as f:
                image = convert(f.read())
            stem = os.path.splitext(os.path.basename(name))[0]
            image.save(os.path.join(out_dir, stem + ".png"))
        except (OSError, ValueError) as error:
            print(f"batch_pillow: {name}: {error}", file=sys.stderr)
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
