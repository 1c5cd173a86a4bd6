#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/NAME_fuzz.cpp) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs each for FUZZ_SECONDS (default 5), starting
# from its saved inputs in fuzz/corpus/NAME/. Fails when a target crashes; the input that made it
# crash is left in build-fuzz/crashes/. FUZZ_TARGETS (names such as "editor answertext") limits
# the run to those targets.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-5}"
build=build-fuzz

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<< "$FUZZ_TARGETS"
else
  names=()
  for source in fuzz/*_fuzz.cpp; do
    name="$(basename "$source" .cpp)"
    names+=("${name%_fuzz}")
  done
fi

# clang 14 lacks std::source_location with Debian 12's libstdc++: the shim stands in for it.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DS2DRAW_LIBFUZZER=ON -DS2DRAW_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-include $PWD/fuzz/support/SourceLocationShim.h" > /dev/null
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzz"); done
cmake --build "$build" --target "${targets[@]}"

mkdir -p "$build/crashes"
failed=()
for name in "${names[@]}"; do
  echo "== fuzz $name for ${seconds}s"
  work="$(mktemp -d)"
  mkdir -p "fuzz/corpus/$name"
  if ! "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/crashes/${name}-" "$work" "fuzz/corpus/$name" 2> "$build/${name}.log"; then
    tail -n 40 "$build/${name}.log"
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units' "$build/${name}.log" || true
  fi
  rm -rf "$work"
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz targets that crashed: ${failed[*]}" >&2
  exit 1
fi
echo "every fuzz target ran ${seconds}s without a crash"
