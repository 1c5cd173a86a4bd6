#!/usr/bin/env bash
# The batch benchmark: generated screen files of five kinds, 100 of each (bench/batch_inputs.py:
# drawn art, flat 32-byte runs over 256 KB and over 16 KB, random patterns over 256 KB and over
# 2 MB), converted to indexed PNG by `s2draw convert -j 1`, by `s2draw convert` on every core, and
# by the numpy + Pillow script bench/batch_pillow.py in one Python process (what a user would
# write). Each kind is measured alone, then all of them together (the mix).
#
# Per kind: the median wall time of several runs of each (the three in turn, so that a drifting
# machine touches all alike) as ms per file, the total PNG bytes, the peak memory (from
# /usr/bin/time) and the ratios. The script's ms per file leave out its start-up (Python importing
# numpy and Pillow, measured as a run with no files); s2draw's are whole runs, start-up included.
#
# Usage: bench/batch.sh [BUILD_DIR]     RUNS=N sets the number of runs (default 5), COUNT the files
#                                       of each kind (100), KINDS the kinds measured alone
# Targets, for each kind and the mix: -j 1 at least 3 x faster than the script; PNG bytes at most
# 1.01 x the script's; on the mix, all cores at least min(8, cores / 2) x faster than -j 1; peak
# memory under 64 MB. And on the mix every picture the same as the script's, as Pillow reads both.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
runs=${RUNS:-5}
count=${COUNT:-100}
kinds=${KINDS:-drawn runs runs16k random256k random2m}
cores=$(nproc)
python=/usr/bin/python3  # Debian's, with python3-numpy and python3-pil
cmake --build "$build_dir" --target s2draw s2dgen >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" bench/batch_inputs.py "$build_dir/tools/s2dgen" "$work/in" "$count"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

fresh() { rm -rf "$work/out"; mkdir "$work/out"; }
run_j1() { "$build_dir/s2draw" convert -q -j 1 -d "$work/out" "${inputs[@]}" 2>/dev/null; }
run_all() { "$build_dir/s2draw" convert -q -j "$cores" -d "$work/out" "${inputs[@]}" 2>/dev/null; }
run_pillow() { "$python" bench/batch_pillow.py "$work/out" "${inputs[@]}"; }
# The script with no files: it imports numpy and Pillow, then ends with its usage (status 2).
run_start() { "$python" bench/batch_pillow.py "$work/out" 2>/dev/null || true; }

# Nanoseconds of one run each, for every run of every kind of work named.
declare -A times
measure() {
  times=()
  for _ in $(seq "$runs"); do
    for what in "$@"; do
      fresh
      local start=$EPOCHREALTIME
      "run_$what"
      local end=$EPOCHREALTIME
      times[$what]+="$(( ${end/./} - ${start/./} )) "
    done
  done
}
us() { tr ' ' '\n' <<<"${times[$1]}" | grep . | median; }
size_of() { fresh; "run_$1"; du -cb "$work"/out/*.png | tail -1 | cut -f1; }
peak_of() {
  fresh
  /usr/bin/time -f %M bash -c "$(declare -f "run_$1"); $(declare -p inputs work build_dir cores python); run_$1" \
    2>&1 >/dev/null | tail -1
}

measure start
start_us=$(us start)
echo "script start-up (Python with numpy and Pillow): $(awk -v u="$start_us" 'BEGIN { printf "%.1f", u / 1e3 }') ms, left out of its figures"
echo
printf '%-11s %5s | %9s %9s %9s | %10s %10s %7s | %8s %8s | %8s %8s\n' kind files "-j 1 ms" "-j $cores ms" "script ms" \
  "s2draw B" "script B" "bytes" "script/" "-j 1/" "peak -j1" "peak -j$cores"
printf '%-11s %5s | %9s %9s %9s | %10s %10s %7s | %8s %8s | %8s %8s\n' "" "" "per file" "per file" "per file" \
  "per file" "per file" "ratio" "-j 1" "-j $cores" "KB" "KB"
status=0
for kind in $kinds mix; do
  if [ "$kind" = mix ]; then inputs=("$work"/in/*.s2d); else inputs=("$work"/in/"$kind"-*.s2d); fi
  n=${#inputs[@]}
  measure j1 all pillow
  j1=$(us j1); all=$(us all); pillow=$(us pillow)
  size=$(size_of j1); size_pillow=$(size_of pillow)
  if [ "$kind" = mix ]; then  # every file's picture as Pillow reads both PNGs: the same indices and palette
    fresh; run_j1; mv "$work/out" "$work/out-s2draw"; fresh; run_pillow
    "$python" - "$work/out-s2draw" "$work/out" <<'PY' || status=1
import os, sys
import numpy as np
from PIL import Image
ours, theirs = sys.argv[1], sys.argv[2]
differ = [name for name in sorted(os.listdir(theirs))
          if not (np.array_equal(np.asarray(Image.open(os.path.join(ours, name))), np.asarray(Image.open(os.path.join(theirs, name))))
                  and Image.open(os.path.join(ours, name)).getpalette() == Image.open(os.path.join(theirs, name)).getpalette())]
print(f"pictures: {len(os.listdir(theirs)) - len(differ)} of {len(os.listdir(theirs))} the same as the script's" +
      "".join(f"\n  differs: {name}" for name in differ[:5]))
sys.exit(1 if differ else 0)
PY
  fi
  peak_j1=$(peak_of j1); peak_all=$(peak_of all)
  line=$(awk -v kind="$kind" -v n="$n" -v j1="$j1" -v all="$all" -v p="$pillow" -v st="$start_us" \
    -v s="$size" -v ps="$size_pillow" -v pj1="$peak_j1" -v pall="$peak_all" -v cores="$cores" 'BEGIN {
    script = (p - st) / n
    want = cores / 2; if (want > 8) want = 8
    verdict = ""
    if (script / (j1 / n) < 3) verdict = verdict " -j1-slow"
    if (s / ps > 1.01) verdict = verdict " bytes-over"
    if (kind == "mix" && j1 / all < want) verdict = verdict " cores-slow"
    if (pall >= 65536) verdict = verdict " memory-over"
    printf "%-11s %5d | %9.3f %9.3f %9.3f | %10.0f %10.0f %7.4f | %8.2f %8.2f | %8d %8d%s\n",
      kind, n, j1 / n / 1e3, all / n / 1e3, script / 1e3, s / n, ps / n, s / ps, script / (j1 / n), j1 / all,
      pj1, pall, verdict
  }')
  echo "$line"
  case "$line" in *-slow*|*-over*) status=1 ;; esac
done
echo
echo "targets: script / -j 1 at least 3, bytes ratio at most 1.01, -j 1 / -j $cores at least" \
  "$(awk -v c="$cores" 'BEGIN { w = c / 2; if (w > 8) w = 8; print w }') on the mix, peak under 65536 KB;" \
  "$runs runs each, median"
exit $status
