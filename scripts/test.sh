#!/usr/bin/env bash
# Sets up the machine, builds s2draw and runs every test: the unit and end-to-end tests, the saved
# fuzz inputs, then the same again under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# libFuzzer run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/check-layers.sh
echo "== tests"
ctest --test-dir build --output-on-failure -j "$(nproc)"

if [ -x scripts/extra-tests.sh ]; then
  bash scripts/extra-tests.sh
fi
