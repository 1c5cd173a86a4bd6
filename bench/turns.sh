# What the benchmarks of interleaved turns share, sourced from the repository's top folder with the
# build folder as $1: the build of s2draw and the generator, a work folder (the current one from
# then on, removed at the end) holding the demo as demo.s2d and a random screen file whose patterns
# spread over 2 MB as random.s2d, the count of turns (RUNS, default 21), and the timing of a run.
# Sets build_dir, runs, s2draw and work.
build_dir=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
runs=${RUNS:-21}
cmake --build "$build_dir" --target s2draw s2dgen >/dev/null
s2draw=$build_dir/s2draw

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp samples/demo.s2d "$work/demo.s2d"
"$build_dir/tools/s2dgen" --random 20261224 -o "$work/random.s2d"
cd "$work"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The microseconds that the command takes.
microseconds() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo $(( (${end/./} - ${start/./}) ))
}

# Times the commands (each a function run_COMMAND, the first the yardstick) in $runs interleaved
# turns and prints one row: name, the first's median milliseconds, then each other's median
# milliseconds and the median of its turns' ratios to the first.
turns_row() {
  local name=$1 c k line
  shift
  : >turns
  for _ in $(seq "$runs"); do
    line=
    for c in "$@"; do line+="$(microseconds "run_$c") "; done
    echo "$line" >>turns
  done
  printf '%-8s %12.2f' "$name" "$(awk '{ print $1 / 1e3 }' turns | median)"
  for k in $(seq 2 $#); do
    printf ' %9.2f %6.2f' "$(awk -v k=$k '{ print $k / 1e3 }' turns | median)" \
      "$(awk -v k=$k '{ print $k / $1 }' turns | median)"
  done
  printf '\n'
}
