#!/usr/bin/env bash
# Builds the benchmarks (Release, the bench preset), runs them and writes docs/performance.md.
# Arguments go to the benchmark program (for example --benchmark_filter=walk/); the page then
# holds only the cases that ran. Instruction counts need valgrind and are left out without it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j"${JOBS:-2}" --target tessaro_bench
program=build/bench/bench/tessaro_bench
out=build/bench/results
mkdir -p "$out"
rm -f "$out"/callgrind.*
"$program" --benchmark_out="$out/bench.json" --benchmark_out_format=json "$@"
if command -v valgrind >/dev/null; then
  for walk in floor null_shared null_fresh substitute_quiet substitute_journal; do
    echo "instructions: $walk"
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect='bench::measured*' \
      --callgrind-out-file="$out/callgrind.$walk" "$program" --instructions "$walk" >/dev/null 2>&1
  done
fi
python3 bench/report.py "$out" docs/performance.md
echo "wrote docs/performance.md"
