#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/NAME_fuzz.cpp) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, the code under test instrumented for coverage, and
# fuzzes them starting from their saved inputs in fuzz/corpus/NAME/.
#
# Short mode (the default): each target in turn for FUZZ_SECONDS (default 5). Fails when a target
# crashes; the input that made it crash is left in build-fuzz/crashes/.
#
# Long mode (--long SECONDS, or FUZZ_LONG=1 with FUZZ_SECONDS): every target at once for that long,
# the slow conversion target on FUZZ_CONVERSION_WORKERS cores (default 3), each other target on one.
# The inputs that a long run finds go to build-fuzz/long/NAME/ (the saved ones are left as they
# are), crashes to build-fuzz/long/crashes/, and the end shows per target its executions, coverage,
# corpus and findings.
#
# Merge mode (--merge): the inputs of a long run that are at most FUZZ_MERGE_BYTES long (default
# 2048) and reach code that the saved ones do not are added to fuzz/corpus/NAME/; the saved inputs
# stay as they are.
#
# FUZZ_TARGETS (names such as "editor answertext") limits either mode to those targets;
# FUZZ_BUILD_JOBS (default 8) bounds the build; FUZZ_BUILD_DIR (default build-fuzz) is its folder.
# A target without its source, or (in short mode) without saved inputs, fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

long="${FUZZ_LONG:-}"
merge=""
seconds="${FUZZ_SECONDS:-5}"
case "${1:-}" in
  --long) long=1; seconds="${2:?--long needs a number of seconds}" ;;
  --merge) merge=1 ;;
  "") ;;
  *) echo "usage: fuzz.sh [--long SECONDS | --merge]" >&2; exit 2 ;;
esac
build=${FUZZ_BUILD_DIR:-build-fuzz}

bytes_in() { find "$1" -type f -printf '%s\n' | awk '{ total += $1 } END { print total + 0 }'; }

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<< "$FUZZ_TARGETS"
else
  names=()
  for source in fuzz/*_fuzz.cpp; do
    name="$(basename "$source" .cpp)"
    names+=("${name%_fuzz}")
  done
fi
for name in "${names[@]}"; do
  if [ ! -f "fuzz/${name}_fuzz.cpp" ]; then
    echo "fuzz.sh: there is no fuzz target fuzz/${name}_fuzz.cpp" >&2
    exit 1
  fi
done

# clang 14 lacks std::source_location with Debian 12's libstdc++: the shim stands in for it.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DS2DRAW_LIBFUZZER=ON -DS2DRAW_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-include $PWD/fuzz/support/SourceLocationShim.h" > /dev/null
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzz"); done
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-8}" --target "${targets[@]}"

if [ -n "$merge" ]; then
  for name in "${names[@]}"; do
    [ -d "$build/long/$name" ] || continue
    small="$(mktemp -d)"
    find "$build/long/$name" -type f -size -"$((${FUZZ_MERGE_BYTES:-2048} + 1))"c -exec cp {} "$small/" \;
    before="$(find "fuzz/corpus/$name" -type f | wc -l)"
    "$build/fuzz/${name}_fuzz" -merge=1 "fuzz/corpus/$name" "$small" > "$build/${name}-merge.log" 2>&1
    echo "$name: $before saved inputs, $(find "fuzz/corpus/$name" -type f | wc -l) after the merge," \
         "$(bytes_in "fuzz/corpus/$name") bytes"
    rm -rf "$small"
  done
  exit 0
fi

if [ -z "$long" ]; then
  mkdir -p "$build/crashes"
  failed=()
  for name in "${names[@]}"; do
    echo "== fuzz $name for ${seconds}s"
    if [ -z "$(ls -A "fuzz/corpus/$name" 2>/dev/null)" ]; then
      echo "fuzz.sh: fuzz/corpus/$name holds no saved inputs" >&2
      exit 1
    fi
    work="$(mktemp -d)"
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
  exit 0
fi

# Long mode. With -fork, libFuzzer's parent runs the workers, keeps fuzzing past a crash
# (-ignore_crashes) and merges what they find into the first corpus folder.
out="$build/long"
mkdir -p "$out/crashes"
echo "== fuzz ${names[*]} at once for ${seconds}s; logs in $out/"
pids=()
for name in "${names[@]}"; do
  mkdir -p "$out/$name" "fuzz/corpus/$name"
  workers=1
  [ "$name" = conversion ] && workers="${FUZZ_CONVERSION_WORKERS:-3}"
  "$build/fuzz/${name}_fuzz" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$out/crashes/${name}-" "$out/$name" "fuzz/corpus/$name" \
      > "$out/${name}.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

# Executions: the fork parent's last status line ("#N: cov: ... corp: ...") counts every worker's.
# Coverage: one pass over the grown corpus in a single process, whose "INITED cov: C ft: F" counts
# the same way as a short run (the fork parent's own cov and ft count otherwise).
printf '\n%-14s %12s %8s %8s %8s %9s %s\n' target executions cov ft corpus bytes crashes
found=0
for name in "${names[@]}"; do
  runs="$(grep -E '^#[0-9]+' "$out/${name}.log" | tail -n 1 | sed -nE 's/^#([0-9]+).*/\1/p' || true)"
  inited="$("$build/fuzz/${name}_fuzz" -runs=0 "$out/$name" 2>&1 | grep -E 'INITED' | tail -n 1 || true)"
  cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<< "$inited")"
  ft="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<< "$inited")"
  units="$(find "$out/$name" -type f | wc -l)"
  size="$(bytes_in "$out/$name")"
  crashes="$(find "$out/crashes" -name "${name}-*" -type f | wc -l)"
  found=$((found + crashes))
  printf '%-14s %12s %8s %8s %8s %9s %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$units" "$size" "$crashes"
done
if [ "$found" -gt 0 ]; then
  echo "findings in $out/crashes/:" >&2
  ls -l "$out/crashes" >&2
  exit 1
fi
exit "$status"
