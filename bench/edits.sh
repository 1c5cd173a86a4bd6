#!/usr/bin/env bash
# The new kinds of edit against `s2draw convert` of the same screen file to PNG: `import --tiles`
# of the file's sheet as `tiles` writes it, `import --map` of its map table with one word changed,
# `import --palette-file` of its palette with one colour changed, run in turn with convert so that
# a machine that drifts in speed touches them all alike. Two screen files: the demo (drawn art, few
# distinct tiles) and a random one whose patterns spread over 2 MB (4,096 distinct tiles, a sheet
# as large as the picture). Each writes its result to a new file, the whole file's bytes.
#
# Usage: bench/edits.sh [BUILD_DIR]     RUNS=N (default 21)
# Target: the median of the turns' ratios command / convert 1 or less for each.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/turns.sh

commands=(convert sheet map palette)
status=0
printf '%-8s %12s' file "convert ms"
for c in "${commands[@]:1}"; do printf ' %9s %6s' "$c ms" ratio; done
printf '\n'
for name in demo random; do
  "$s2draw" tiles "$name.s2d" -o "$name.sheet.png" --force
  "$s2draw" map "$name.s2d" -o "$name.csv" --force
  "$s2draw" palette "$name.s2d" -o "$name.hex" --force
  # One word of the map and one colour changed (the first line's first word, the first colour).
  sed -i '1s/^[0-9]*/1/' "$name.csv"
  sed -i '1s/^.*/102030/' "$name.hex"
  run_convert() { "$s2draw" convert -q --force -o out.png "$name.s2d"; }
  run_sheet() { "$s2draw" import -q --tiles "$name.sheet.png" "$name.s2d" -o out.s2d --force; }
  run_map() { "$s2draw" import -q --map "$name.csv" "$name.s2d" -o out.s2d --force; }
  run_palette() { "$s2draw" import -q --palette-file "$name.hex" "$name.s2d" -o out.s2d --force; }
  for c in "${commands[@]}"; do
    "run_$c" || { echo "$name: $c failed" >&2; status=1; continue 2; }
  done

  turns_row "$name" "${commands[@]}"
done
echo "target: median ratio to convert 1 or less for each command; $runs interleaved turns each"
exit $status
