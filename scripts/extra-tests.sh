#!/usr/bin/env bash
# The second half of the test run: every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, then each libFuzzer target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DS2DRAW_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

if [ -f scripts/fuzz.sh ]; then
  echo "== fuzzing"
  FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash scripts/fuzz.sh
fi
