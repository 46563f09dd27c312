#!/usr/bin/env bash
# libFuzzer targets (fuzz/): builds them with clang-14 in build/fuzz, then
#   scripts/fuzz.sh [SECONDS]   fuzzes each target for SECONDS (default 60) from its seed corpus
#                               (fuzz/corpus/<target>), new inputs kept in build/fuzz/corpus/
#   scripts/fuzz.sh --regress   runs each target over its seed corpus plus a fixed number of
#                               executions, so that every past finding stays fixed (the suite)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fuzz
seconds=60
case "${1:-}" in
  --regress) mode=regress ;;
  "") ;;
  *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS | --regress]" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac

build=build/fuzz
launcher=()
# As in the main build: paths relative to the checkout, so that other clones share the cache.
command -v ccache >/dev/null && launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=cmake;-E;env;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=true;ccache")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j"${TESSARO_FUZZ_JOBS:-2}" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:max_uar_stack_size_log=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
targets=(host_text data_model method_run hart_frames hartip_server collection automation)
for t in "${targets[@]}"; do
  seeds=fuzz/corpus/$t
  if [ "$mode" = regress ]; then
    # Every seed once, then a fixed number of mutations with a fixed seed: the same work on
    # every run. New inputs go to a scratch folder (libFuzzer writes into the first one), so
    # the checked-in corpus stays as it is.
    scratch=$build/regress/$t
    rm -rf "$scratch" && mkdir -p "$scratch"
    "$build/fuzz_$t" -runs="${TESSARO_FUZZ_RUNS:-2000}" -seed=1 -max_len=512 "$scratch" "$seeds" \
      >"$build/$t.log" 2>&1 || { cat "$build/$t.log"; echo "fuzz_$t failed"; exit 1; }
    echo "fuzz_$t: $(grep -Eo 'Done [0-9]+ runs' "$build/$t.log" | tail -1), $(grep -Eo 'cov: [0-9]+' "$build/$t.log" | tail -1)"
  else
    work=$build/corpus/$t
    mkdir -p "$work" "$build/findings"
    "$build/fuzz_$t" -max_total_time="$seconds" -max_len=512 -artifact_prefix="$build/findings/$t-" \
      "$work" "$seeds" 2>&1 | tail -3
  fi
done
