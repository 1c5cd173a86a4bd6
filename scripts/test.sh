#!/usr/bin/env bash
# Sets up the machine, builds s2draw and runs every test: the layer check, the unit and end-to-end
# tests with the saved fuzz inputs, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each libFuzzer target for FUZZ_SECONDS (default 20). Each part
# must be there and must pass: one that is missing fails the run as a failing one does.
#
# BUILD_DIR (default build) is the build folder, as for setup.sh; the sanitizer build goes to
# BUILD_DIR-asan and the fuzz build to BUILD_DIR-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
for part in scripts/setup.sh scripts/check-layers.sh scripts/fuzz.sh; do
  if [ ! -f "$part" ]; then
    echo "test.sh: $part is missing: the test run is not whole" >&2
    exit 1
  fi
done

BUILD_DIR="$build_dir" bash scripts/setup.sh
bash scripts/check-layers.sh

echo "== tests"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(nproc)"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B "$build_dir-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DS2DRAW_SANITIZE=ON >/dev/null
cmake --build "$build_dir-asan" -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build_dir-asan" --output-on-failure --no-tests=error -j "$(nproc)"

echo "== fuzzing"
FUZZ_BUILD_DIR="$build_dir-fuzz" FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash scripts/fuzz.sh
