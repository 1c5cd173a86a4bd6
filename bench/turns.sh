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
