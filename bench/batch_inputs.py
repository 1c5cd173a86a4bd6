#!/usr/bin/python3
"""Makes the batch benchmark's screen files with our generator, COUNT of each kind:

    drawn       drawn art: large flat areas of one colour, a few gradient and striped tiles, some odd
                map words (tiles that repeat, about 30 KB of PNG)
    runs        random map words over patterns of flat 32-byte runs (each half of a tile one colour)
                over 256 KB: few colours side by side, tiles that rarely repeat exactly
    runs16k     the same over 16 KB: 512 tiles, each used eight times
    random256k  random pattern bytes over 256 KB: tiles that repeat, bytes that do not
    random2m    random pattern bytes over the whole 2 MB that map words reach: nothing repeats

    batch_inputs.py S2DGEN OUT_DIR [COUNT]     COUNT files of each kind (100), KIND-NNN.s2d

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


# The generator's options for each random kind: the span of the patterns and the length of a run.
RANDOM_KINDS = {
    "runs": (262144, 32),
    "runs16k": (16384, 32),
    "random256k": (262144, 1),
    "random2m": (2097152, 1),
}
KINDS = ["drawn"] + list(RANDOM_KINDS)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    generator, out_dir = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) == 4 else 100
    os.makedirs(out_dir, exist_ok=True)
    for k in range(count):
        subprocess.run([generator, "-o", os.path.join(out_dir, f"drawn-{k:03}.s2d"), "-f", "-"],
                       input=drawn_art(k).encode(), check=True)
    for number, (kind, (spread, run)) in enumerate(RANDOM_KINDS.items()):
        for k in range(count):
            subprocess.run([generator, "-o", os.path.join(out_dir, f"{kind}-{k:03}.s2d"),
                            "--random", str(20261223 + 1000 * number + k), "--spread", str(spread),
                            "--run", str(run)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
