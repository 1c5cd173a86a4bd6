#!/usr/bin/env bash
# Peak memory of `s2draw convert` by corpus and jobs, from /usr/bin/time -f %M: the batch
# benchmark's corpus (bench/batch_inputs.py, every kind), files whose patterns spread over 2 MB,
# the same files with their colour table near 16 MB, and those through named pipes. Each figure is
# the largest of RUNS runs; "per job" is the peak above the process's base (convert of a file that
# is no screen file) shared among the jobs.
#
# Usage: bench/memory.sh [BUILD_DIR]     RUNS=N runs of each (default 3), COUNT files per corpus (60)
# Targets: at most 3 MB per job above the base at every -j, and under 64 MB at -j 15.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
runs=${RUNS:-3}
count=${COUNT:-60}
python=/usr/bin/python3
cmake --build "$build_dir" --target s2draw s2dgen >/dev/null
s2draw=$build_dir/s2draw

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/batch" "$work/spread" "$work/far" "$work/pipes"
"$python" bench/batch_inputs.py "$build_dir/tools/s2dgen" "$work/batch" "$count" >/dev/null
for k in $(seq -w 1 "$count"); do
  "$build_dir/tools/s2dgen" -o "$work/spread/s$k.s2d" --random "$k" --spread 2097152
done
# The colour field at 0xFFFE00: the table 16,776,720 bytes in, the file 16 MB long.
"$python" - "$work/spread" "$work/far" <<'EOF'
import os, sys
source, target = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(source)):
    data = bytearray(open(os.path.join(source, name), "rb").read())
    field = 0xFFFE00
    data[65:68] = bytes([field >> 16, (field >> 8) & 255, field & 255])
    colours = field + 16
    data += bytes(max(0, colours - len(data)))
    data[colours:colours + 512] = bytes((i * 37) & 255 for i in range(512))
    open(os.path.join(target, name), "wb").write(data)
EOF
printf 'not a screen file' >"$work/none.txt"

peak() {  # the largest peak in KB of RUNS runs of the command
  local most=0 kb
  for _ in $(seq "$runs"); do
    rm -rf "$work/out"; mkdir "$work/out"
    kb=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
    (( kb > most )) && most=$kb
  done
  echo "$most"
}

# Pipes: one named pipe per file of the far corpus, each fed by cat as convert reads it.
through_pipes() {
  local jobs=$1 names=() k=0
  for file in "$work"/far/*.s2d; do
    k=$((k + 1))
    rm -f "$work/pipes/p$k.s2d"; mkfifo "$work/pipes/p$k.s2d"
    (cat "$file" >"$work/pipes/p$k.s2d" 2>/dev/null &)
    names+=("$work/pipes/p$k.s2d")
  done
  "$s2draw" convert -q -j "$jobs" -d "$work/out" "${names[@]}"
}

base=$(peak "$s2draw" convert -q -j 1 -d "$work/out" "$work/none.txt")
cores=$(nproc)
printf '%-32s %6s %10s %12s\n' "corpus" "-j" "peak KB" "per job KB"
printf '%-32s %6s %10s %12s\n' "base (no screen file)" 1 "$base" ""
met=1
for corpus in batch spread far pipes; do
  for jobs in $(printf '%s\n' 1 15 "$cores" | sort -nu); do
    if [[ $corpus == pipes ]]; then
      # The largest of the processes that the shell waited for: convert, not the shell or cat.
      kb=$(peak bash -c "$(declare -f through_pipes); $(declare -p work s2draw); through_pipes $jobs")
    else
      kb=$(peak "$s2draw" convert -q -j "$jobs" -d "$work/out" "$work/$corpus"/*.s2d)
    fi
    per=$(( (kb - base) / jobs ))
    (( per > 3072 )) && met=0
    (( jobs == 15 && kb >= 65536 )) && met=0
    files=$(ls "$work/${corpus/pipes/far}" | wc -l)
    printf '%-32s %6s %10s %12s\n' "$corpus ($files files)" "$jobs" "$kb" "$per"
  done
done
echo "targets: at most 3072 KB per job above the base, under 65536 KB at -j 15: $([[ $met == 1 ]] && echo met || echo NOT met)"
