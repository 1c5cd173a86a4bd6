#!/usr/bin/env bash
# Makes samples/demo.s2d again from samples/demo.txt with the project's own generator.
# Usage: samples/make-demo.sh [BUILD_DIR]   (default build/, built first when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target s2dgen >/dev/null
"$build_dir/tools/s2dgen" -f samples/demo.txt -o samples/demo.s2d
echo "samples/demo.s2d: $(stat -c %s samples/demo.s2d) bytes"
