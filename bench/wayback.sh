#!/usr/bin/env bash
# The way back against the way out: `s2draw import` of a 512 x 512 picture into a screen file and
# `s2draw make` of a new one from it, each against `s2draw convert` of the same screen file into
# that picture, run in turn (convert, import, make) so that a machine that drifts in speed touches
# all three alike. Two screen files: the demo (drawn art, patterns shared) and a random one whose
# patterns spread over 2 MB (every byte of it is read and written again by import). The import
# puts back a picture with one tile edited, so that the plan, the write and the read-back all work.
#
# Usage: bench/wayback.sh [BUILD_DIR]     RUNS=N (default 21)
# Targets: the median of the turns' ratios import / convert and make / convert 2 or less.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/turns.sh

status=0
printf '%-8s %12s %11s %9s %9s %7s\n' file "convert ms" "import ms" ratio "make ms" ratio
for name in demo random; do
  "$s2draw" convert -q -f gray -o "$name.raw" "$name.s2d"
  # One pixel of the first tile changed, as an editor would save it: an indexed PNG of convert's.
  printf '\x2a' | dd of="$name.raw" bs=1 seek=512 conv=notrunc status=none
  "$s2draw" import -q --allocate --raw gray "$name.raw" "$name.s2d" -o "$name.edited.s2d"
  "$s2draw" convert -q -o "$name.png" "$name.edited.s2d"
  cp "$name.edited.s2d" "$name.base.s2d"

  run_convert() { "$s2draw" convert -q --force -o out.png "$name.base.s2d"; }
  run_import() { "$s2draw" import -q "$name.png" "$name.s2d" --allocate -o out.s2d --force; }
  run_make() { "$s2draw" make -q "$name.png" -o made.s2d --force; }
  run_import && run_make || { echo "$name: import or make failed" >&2; status=1; continue; }

  : >turns
  for _ in $(seq "$runs"); do
    echo "$(microseconds run_convert) $(microseconds run_import) $(microseconds run_make)" >>turns
  done
  awk -v name="$name" \
    -v c="$(awk '{ print $1 }' turns | median)" -v i="$(awk '{ print $2 }' turns | median)" \
    -v m="$(awk '{ print $3 }' turns | median)" -v ri="$(awk '{ print $2 / $1 }' turns | median)" \
    -v rm="$(awk '{ print $3 / $1 }' turns | median)" \
    'BEGIN { printf "%-8s %12.2f %11.2f %9.2f %9.2f %7.2f\n", name, c / 1e3, i / 1e3, ri, m / 1e3, rm }'
done
echo "targets: median ratio to convert 2 or less for import and for make; $runs interleaved turns each"
exit $status
