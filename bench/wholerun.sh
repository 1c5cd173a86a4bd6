#!/usr/bin/env bash
# The whole run of s2draw against its floor: a screen file whose patterns spread over about 2 MB,
# converted by build/s2draw with redirected answers (no preview) into a fresh output, in both
# output kinds, and by bench_floor, which maps the input and writes the image with one write, and
# which also reads it instead with one positioned read per area and per pattern ("read floor").
# The outputs must be identical.
#
# The programs run in turn, s2draw, the floor, the read floor, RUNS times; each turn gives ratios of
# wall times, so a machine that drifts in speed changes every side alike. Printed: the median wall
# time of each, the median of the turns' ratios, and s2draw's peak memory. With INSTRUCTIONS=1 also the
# instruction counts under callgrind: s2draw, the floor, and s2draw's start-up alone (a run that
# ends at the signature check of an empty input), with the target 3 x floor + start-up.
#
# Usage: bench/wholerun.sh [BUILD_DIR]     RUNS=N (default 21), INSTRUCTIONS=1
# Targets: a ratio of 1.3 or less for both kinds, peak memory under 8 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
runs=${RUNS:-21}
cmake --build "$build_dir" --target s2draw s2dgen bench_floor >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # short relative names: the converter's names are limited in length
"$build_dir/tools/s2dgen" --random 20261222 --spread 2097152 -o IN.S2D
s2draw=$build_dir/s2draw
floor=$build_dir/bench/bench_floor

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Microseconds of one run of the command, after the output is removed; the clock is the shell's
# own, so no process is started for it.
microseconds() {
  rm -f OUT.RAW
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo $(( (${end/./} - ${start/./}) ))
}

run_s2draw() { "$s2draw" <"ANSWERS.$1" >s2draw.log 2>&1; }
run_floor() { "$floor" IN.S2D OUT.RAW "$1"; }
run_read_floor() { "$floor" IN.S2D OUT.RAW "$1" read; }

status=0
printf '%-6s %10s %10s %8s %15s %8s %12s\n' kind "s2draw ms" "floor ms" ratio "read floor ms" ratio "peak memory"
for kind in 1 0; do
  name=$([ "$kind" = 1 ] && echo Gray8 || echo Rgb24)
  printf 'IN.S2D\r\nOUT.RAW\r\n0\r\n%s\r\n' "$kind" >"ANSWERS.$kind"

  rm -f OUT.RAW; run_floor "$kind"; mv OUT.RAW FLOOR.RAW
  rm -f OUT.RAW; run_s2draw "$kind"
  if ! cmp -s OUT.RAW FLOOR.RAW; then
    echo "$name: s2draw's output differs from the floor's ($(stat -c %s OUT.RAW 2>/dev/null || echo no) bytes)" >&2
    tail -5 s2draw.log >&2
    status=1
    continue
  fi

  : >turns
  for _ in $(seq "$runs"); do
    a=$(microseconds run_s2draw "$kind")
    b=$(microseconds run_floor "$kind")
    c=$(microseconds run_read_floor "$kind")
    echo "$a $b $c" >>turns
  done
  s2draw_us=$(awk '{ print $1 }' turns | median)
  floor_us=$(awk '{ print $2 }' turns | median)
  read_us=$(awk '{ print $3 }' turns | median)
  ratio=$(awk '{ print $1 / $2 }' turns | median)
  read_ratio=$(awk '{ print $1 / $3 }' turns | median)
  peak="unmeasured"
  if [ -x /usr/bin/time ]; then
    rm -f OUT.RAW
    peak="$(/usr/bin/time -f %M "$s2draw" <"ANSWERS.$kind" 2>&1 >/dev/null | tail -1) KB"
  fi
  awk -v name="$name" -v s="$s2draw_us" -v f="$floor_us" -v r="$ratio" -v g="$read_us" -v q="$read_ratio" \
    -v peak="$peak" 'BEGIN { printf "%-6s %10.2f %10.2f %8.2f %15.2f %8.2f %12s\n", name, s / 1e3, f / 1e3, r, g / 1e3, q, peak }'
done
echo "targets: median ratio to the floor 1.3 or less, peak memory under 8192 KB; $runs interleaved turns each"

if [ "${INSTRUCTIONS:-0}" = 1 ]; then
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      awk '/Collected/ { print $NF }'
  }
  : >EMPTY.S2D
  printf 'EMPTY.S2D\r\n' >ANSWERS.start
  rm -f OUT.RAW
  start=$(instructions "$s2draw" <ANSWERS.start)
  printf '\n%-6s %12s %12s %12s %14s\n' kind "s2draw" "floor" "start-up" "3 x floor + start-up"
  for kind in 1 0; do
    name=$([ "$kind" = 1 ] && echo Gray8 || echo Rgb24)
    rm -f OUT.RAW; whole=$(instructions "$s2draw" <"ANSWERS.$kind")
    rm -f OUT.RAW; base=$(instructions "$floor" IN.S2D OUT.RAW "$kind")
    printf '%-6s %12s %12s %12s %14s\n' "$name" "$whole" "$base" "$start" $((3 * base + start))
  done
fi
exit $status
