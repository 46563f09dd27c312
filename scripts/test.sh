#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the native build, the same tests
# under the address and undefined-behaviour sanitizers, and the COM build checks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

for preset in default sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
  echo "== $preset tests"
  log="build/$preset/ctest.log"
  if ! ctest --preset "$preset" -j"$(nproc)" >"$log" 2>&1; then
    grep -v -E '^ +Start|Passed' "$log"
    exit 1
  fi
  grep -E "tests passed" "$log"
done

# ---- fuzz regression: each libFuzzer target over its seed corpus and a fixed number of runs ----
if [ "${TESSARO_NO_FUZZ:-0}" != 1 ]; then
  echo "== fuzz regression"
  fuzz_start=$SECONDS
  scripts/fuzz.sh --regress
  echo "fuzz regression: $((SECONDS - fuzz_start)) s"
fi

if [ -x scripts/test-com.sh ] && [ "${TESSARO_NO_COM:-0}" != 1 ]; then
  echo "== COM build and tests"
  scripts/test-com.sh
fi
