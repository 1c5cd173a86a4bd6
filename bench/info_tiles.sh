#!/usr/bin/env bash
# `s2draw info --tiles` (the facts of each of the 4,096 tiles, 4,096 JSON lines) against
# `s2draw convert` of the same screen file to a PNG, run in turn so that a machine that drifts in
# speed touches both alike. Two screen files: the demo (drawn art, patterns shared) and a random
# one whose patterns spread over 2 MB.
#
# Usage: bench/info_tiles.sh [BUILD_DIR]     RUNS=N (default 21)
# Target: the median of the turns' ratios info --tiles / convert 1 or less.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/turns.sh

status=0
printf '%-8s %12s %10s %7s\n' file "convert ms" "tiles ms" ratio
for name in demo random; do
  run_convert() { "$s2draw" convert -q --force -o out.png "$name.s2d"; }
  run_tiles() { "$s2draw" info --tiles "$name.s2d" >tiles.jsonl; }
  run_tiles && [ "$(wc -l <tiles.jsonl)" -eq 4096 ] || { echo "$name: info --tiles failed" >&2; status=1; continue; }
  : >turns
  for _ in $(seq "$runs"); do
    echo "$(microseconds run_convert) $(microseconds run_tiles)" >>turns
  done
  awk -v name="$name" -v c="$(awk '{ print $1 }' turns | median)" -v t="$(awk '{ print $2 }' turns | median)" \
    -v r="$(awk '{ print $2 / $1 }' turns | median)" \
    'BEGIN { printf "%-8s %12.2f %10.2f %7.2f\n", name, c / 1e3, t / 1e3, r }'
done
echo "target: median ratio to convert 1 or less; $runs interleaved turns each"
exit $status
