#!/usr/bin/env bash
# The tile tools' commands against `s2draw convert` of the same screen file to PNG: `tiles` (the
# sheet of distinct tiles), `palette` (a GIMP palette), `map` (the map as CSV) and `text` (a line
# of 20 characters written through a table file into a new output), run in turn with convert so
# that a machine that drifts in speed touches them all alike. Two screen files: the demo (drawn
# art, few distinct tiles) and a random one whose patterns spread over 2 MB (4,096 distinct tiles,
# a sheet as large as the picture; text then reads and writes the whole file).
#
# Usage: bench/tiletools.sh [BUILD_DIR]     RUNS=N (default 21)
# Target: the median of the turns' ratios command / convert 1 or less for each.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/turns.sh
# A table of 40 glyphs at map words 0x100 ... : letters, digits, space and marks.
glyphs='ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!'
for i in $(seq 0 39); do printf '%X=%s\n' $((0x100 + i)) "${glyphs:i:1}"; done >font.tbl

commands=(convert tiles palette map text)
status=0
printf '%-8s %12s' file "convert ms"
for c in "${commands[@]:1}"; do printf ' %9s %6s' "$c ms" ratio; done
printf '\n'
for name in demo random; do
  run_convert() { "$s2draw" convert -q --force -o out.png "$name.s2d"; }
  run_tiles() { "$s2draw" tiles "$name.s2d" -o sheet.png --force; }
  run_palette() { "$s2draw" palette "$name.s2d" -o palette.gpl --force; }
  run_map() { "$s2draw" map "$name.s2d" -o map.csv --force; }
  run_text() { "$s2draw" text -q "$name.s2d" --table font.tbl --at 10,20 'THE QUICK FOX, DONE!' -o out.s2d --force; }
  for c in "${commands[@]}"; do
    "run_$c" || { echo "$name: $c failed" >&2; status=1; continue 2; }
  done

  turns_row "$name" "${commands[@]}"
done
echo "target: median ratio to convert 1 or less for each command; $runs interleaved turns each"
exit $status
