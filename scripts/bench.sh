#!/usr/bin/env bash
# Builds the benchmarks (Release, the bench preset), runs them and writes docs/performance.md.
# Arguments go to the benchmark program (for example --benchmark_filter=walk/); the page then
# holds only the cases that ran. Instruction counts need valgrind and are left out without it.
# A run without arguments also times the COM path under wine64 when wine64 and the 64-bit
# mingw-w64 compiler are present (the windows-x64 preset's com_bench.exe, in the wine prefix of
# scripts/test-com.sh); `scripts/bench.sh --com-only` runs that part alone and rewrites only its
# section of the page.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
out=build/bench/results
mkdir -p "$out"

com_available() {
    [ -x /usr/lib/wine/wine64 ] && command -v x86_64-w64-mingw32-g++-posix >/dev/null
}

com_bench() {
    local prefix="$PWD/build/wine"
    if [ ! -f "$prefix/system.reg" ]; then
        mkdir -p "$prefix"
        WINEPREFIX="$prefix" WINEDEBUG=-all /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
        WINEPREFIX="$prefix" /usr/lib/wine/wineserver --wait
    fi
    cmake --preset windows-x64 -DTESSARO_WINEPREFIX="$prefix" >/dev/null
    cmake --build --preset windows-x64 -j"${JOBS:-2}" --target com_bench
    local build="$PWD/build/windows-x64"
    echo "the COM path under wine64"
    WINEPREFIX="$prefix" WINEDEBUG=-all /usr/lib/wine/wine64 "$build/bench/com/com_bench.exe" \
        --dll="$build/component/com/QMXVRS_V11070702.dll" \
        --host-typelibs="$build/component/com" >"$out/com.json.new"
    mv "$out/com.json.new" "$out/com.json"
}

if [ "${1:-}" = --com-only ]; then
    if ! com_available; then
        echo "the COM path needs wine64 and mingw-w64 (scripts/setup.sh installs them)" >&2
        exit 1
    fi
    com_bench
    python3 bench/report.py --com-only "$out" docs/performance.md
    echo "wrote the COM section of docs/performance.md"
    exit 0
fi

cmake --preset bench >/dev/null
cmake --build --preset bench -j"${JOBS:-2}" --target tessaro_bench
program=build/bench/bench/tessaro_bench
rm -f "$out"/callgrind.* "$out/com.json"
"$program" --benchmark_out="$out/bench.json" --benchmark_out_format=json "$@"
if command -v valgrind >/dev/null; then
  for walk in floor null_shared null_fresh substitute_quiet substitute_journal; do
    echo "instructions: $walk"
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect='bench::measured*' \
      --callgrind-out-file="$out/callgrind.$walk" "$program" --instructions "$walk" >/dev/null 2>&1
  done
fi
if [ $# -eq 0 ]; then
    if com_available; then
        com_bench
    else
        echo "the COM path: wine64 or mingw-w64 missing, left out"
    fi
fi
python3 bench/report.py "$out" docs/performance.md
echo "wrote docs/performance.md"
