#!/usr/bin/env bash
# The whole run of s2draw against its floor: a screen file whose patterns spread over about 2 MB,
# converted by build/s2draw with redirected answers (no preview) in both output kinds, and by
# bench_floor with one read and one write. Both outputs must be identical; the script prints the
# median wall time of several runs, the ratio to the floor and s2draw's peak memory.
#
# Usage: bench/wholerun.sh [BUILD_DIR]     RUNS=N sets the number of runs (default 9).
# Targets: within 1.5 x the floor for both kinds, peak memory under 8 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
runs=${RUNS:-9}
cmake --build "$build_dir" --target s2draw s2dgen bench_floor >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # short relative names: the converter's names are limited in length
"$build_dir/tools/s2dgen" --random 20261222 --spread 2097152 -o IN.S2D

now_ns() { date +%s%N; }

# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs a command RUNS times after removing OUT.RAW each time; prints each run's nanoseconds.
time_runs() {
  for _ in $(seq "$runs"); do
    rm -f OUT.RAW
    local start end
    start=$(now_ns)
    "$@"
    end=$(now_ns)
    echo $((end - start))
  done
}

run_s2draw() { printf 'IN.S2D\r\nOUT.RAW\r\n0\r\n%s\r\n' "$1" | "$build_dir/s2draw" >s2draw.log 2>&1; }
run_floor() { "$build_dir/bench/bench_floor" IN.S2D OUT.RAW "$1"; }

status=0
printf '%-6s %12s %12s %7s %14s\n' kind "s2draw ms" "floor ms" ratio "peak memory"
for kind in 1 0; do
  name=$([ "$kind" = 1 ] && echo Gray8 || echo Rgb24)

  rm -f OUT.RAW; run_floor "$kind"; mv OUT.RAW FLOOR.RAW
  rm -f OUT.RAW; run_s2draw "$kind"
  if ! cmp -s OUT.RAW FLOOR.RAW; then
    echo "$name: s2draw's output differs from the floor's ($(stat -c %s OUT.RAW 2>/dev/null || echo no) bytes)" >&2
    tail -5 s2draw.log >&2
    status=1
    continue
  fi

  s2draw_ns=$(time_runs run_s2draw "$kind" | median)
  floor_ns=$(time_runs run_floor "$kind" | median)
  peak="unmeasured"
  if [ -x /usr/bin/time ]; then
    rm -f OUT.RAW
    peak_kb=$(printf 'IN.S2D\r\nOUT.RAW\r\n0\r\n%s\r\n' "$kind" |
      /usr/bin/time -f %M "$build_dir/s2draw" 2>&1 >/dev/null | tail -1)
    peak="${peak_kb} KB"
  fi
  awk -v name="$name" -v s="$s2draw_ns" -v f="$floor_ns" -v peak="$peak" \
    'BEGIN { printf "%-6s %12.2f %12.2f %7.2f %14s\n", name, s / 1e6, f / 1e6, s / f, peak }'
done
echo "targets: ratio 1.5 or less, peak memory under 8192 KB; $runs runs each, median"
exit $status
