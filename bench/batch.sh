#!/usr/bin/env bash
# The batch benchmark: 200 generated screen files (half drawn art with flat areas, half random)
# converted to indexed PNG by `s2draw convert -j 1`, by `s2draw convert` on every core, and by the
# numpy + Pillow script bench/batch_pillow.py in one Python process (what a user would write).
# Prints the median wall time of several runs of each, the ratios, the total PNG sizes and the
# peak memory of each (from /usr/bin/time).
#
# Usage: bench/batch.sh [BUILD_DIR]     RUNS=N sets the number of runs (default 5), COUNT the files.
# Targets: -j 1 at least 3 x faster than the script; all cores at least half the number of cores
# times faster than -j 1 (at most 8 asked); PNG total at most 1.05 x the script's; peak under 64 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
runs=${RUNS:-5}
count=${COUNT:-200}
cores=$(nproc)
python=/usr/bin/python3  # Debian's, with python3-numpy and python3-pil
cmake --build "$build_dir" --target s2draw s2dgen >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" bench/batch_inputs.py "$build_dir/tools/s2dgen" "$work/in" "$count"
inputs=("$work"/in/*.s2d)

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

fresh() { rm -rf "$work/out"; mkdir "$work/out"; }
run_j1() { "$build_dir/s2draw" convert -q -j 1 -d "$work/out" "${inputs[@]}" 2>/dev/null; }
run_all() { "$build_dir/s2draw" convert -q -j "$cores" -d "$work/out" "${inputs[@]}" 2>/dev/null; }
run_pillow() { "$python" bench/batch_pillow.py "$work/out" "${inputs[@]}"; }

# Each run's nanoseconds, the three kinds in turn so that a drifting machine touches all alike.
declare -A times
for _ in $(seq "$runs"); do
  for kind in j1 all pillow; do
    fresh
    start=$(now_ns)
    "run_$kind"
    times[$kind]+="$(( $(now_ns) - start )) "
  done
done
ms() { tr ' ' '\n' <<<"${times[$1]}" | grep . | median | awk '{ printf "%.1f", $1 / 1e6 }'; }

size_of() { fresh; "run_$1"; du -cb "$work"/out/*.png | tail -1 | cut -f1; }
peak_of() { fresh; /usr/bin/time -f %M bash -c "$(declare -f "run_$1"); $(declare -p inputs work build_dir cores python); run_$1" 2>&1 >/dev/null | tail -1; }

j1=$(ms j1); all=$(ms all); pillow=$(ms pillow)
size_s2draw=$(size_of j1); size_pillow=$(size_of pillow)
peak_j1=$(peak_of j1); peak_all=$(peak_of all); peak_pillow=$(peak_of pillow)

printf '%-22s %10s %12s %12s\n' "" "ms" "PNG bytes" "peak KB"
printf '%-22s %10s %12s %12s\n' "convert -j 1" "$j1" "$size_s2draw" "$peak_j1"
printf '%-22s %10s %12s %12s\n' "convert -j $cores" "$all" "$size_s2draw" "$peak_all"
printf '%-22s %10s %12s %12s\n' "numpy + Pillow" "$pillow" "$size_pillow" "$peak_pillow"
awk -v j1="$j1" -v all="$all" -v p="$pillow" -v s="$size_s2draw" -v ps="$size_pillow" -v cores="$cores" 'BEGIN {
  want = cores / 2; if (want > 8) want = 8
  printf "script / -j 1: %.2f (target 3 or more)\n", p / j1
  printf "-j 1 / -j %d: %.2f (target %.1f or more)\n", cores, j1 / all, want
  printf "PNG size / script: %.4f (target 1.05 or less)\n", s / ps
}'
echo "peak memory target: under 65536 KB; $runs runs each, median; $count files"
