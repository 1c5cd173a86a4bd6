#!/usr/bin/python3
"""Makes the batch benchmark's screen files with our generator: half of them drawn art (large flat
areas of one colour, a few gradient and striped tiles, some odd map words), half random content.

    batch_inputs.py S2DGEN OUT_DIR [COUNT]     COUNT files (200), flat-NNN.s2d and random-NNN.s2d

The same COUNT always gives the same files.
"""
import os
import random
import subprocess
import sys


def drawn_art(seed):
    """Description lines of a drawn picture: ramps of colours, a background, rectangles of solid
    tiles and a few tiles with detail."""
    rng = random.Random(seed)
    lines = []
    for first in range(0, 256, 32):
        ends = [rng.randrange(32) for _ in range(6)]
        lines.append(f"ramp {first} {first + 31} " + " ".join(map(str, ends)))
    # Word 2k is a tile of colour k alone.
    lines.append("solid-run 0 0 256")
    lines.append(f"fill 0 0 64 64 {2 * rng.randrange(256)}")
    for _ in range(rng.randrange(8, 16)):
        x, y = rng.randrange(60), rng.randrange(60)
        w, h = rng.randrange(1, 65 - x), rng.randrange(1, 65 - y)
        lines.append(f"fill {x} {y} {min(w, 24)} {min(h, 24)} {2 * rng.randrange(256)}")
    # Detail: gradient rows and columns, then a row of them along a line, odd words between.
    for k in range(16):
        base = rng.randrange(248)
        kind = "rows" if k % 2 else "columns"
        lines.append(f"pattern {600 + 2 * k} {kind} " + " ".join(str(base + i) for i in range(8)))
    for _ in range(rng.randrange(4, 10)):
        x, y = rng.randrange(48), rng.randrange(64)
        lines.append(f"tile-run {x} {y} {600 + 2 * rng.randrange(16)} {rng.randrange(4, 16)} 1")
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    generator, out_dir = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) == 4 else 200
    os.makedirs(out_dir, exist_ok=True)
    for k in range(count // 2):
        subprocess.run([generator, "-o", os.path.join(out_dir, f"flat-{k:03}.s2d"), "-f", "-"],
                       input=drawn_art(k).encode(), check=True)
    for k in range(count - count // 2):
        subprocess.run([generator, "-o", os.path.join(out_dir, f"random-{k:03}.s2d"),
                        "--random", str(20261223 + k)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
