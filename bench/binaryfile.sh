#!/usr/bin/env bash
# The transfers of one colour conversion through BinaryFile: wall time of the cache against
# literal transfers, and the system calls of each (strace -c -f over the whole process, which
# includes starting the program and writing its input file).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${BUILD_DIR:-build}/bench/bench_binaryfile
[ -x "$bench" ] || { echo "build first: $bench is missing" >&2; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

for input in compact spread; do
  echo "== wall time, $input input"
  "$bench" both "$folder" 0 "$input" 2>&1
  for way in cached literal; do
    echo "== system calls, $way, one conversion, $input input"
    strace -c -f -o "$folder/$way.calls" "$bench" "$way" "$folder" 1 "$input" >/dev/null
    grep -E 'pread64|pwrite64|openat|close|fstat|total' "$folder/$way.calls"
  done
done
