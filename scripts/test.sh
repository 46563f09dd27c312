#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, printing the time of each stage:
#   the product and tessaro-dd at -O2 (warnings as errors) with the command-line checks and
#   the golden files (what a host sees, against the reviewed files in tests/golden/),
#   the device browser in headless chromium (TESSARO_NO_BROWSER=1 skips it),
#   every test under the address and undefined-behaviour sanitizers (-O1),
#   the code checks (format, clang-tidy on changed files),
#   the fuzz targets over their seed corpora (TESSARO_NO_FUZZ=1 skips them),
#   the COM builds: the 32-bit product DLL with its static checks, the COM tests under wine64.
# With --quick: the native build and all its tests only, for the inner loop.
# With --update-golden: rewrites the reviewed journals and definitions in tests/golden/ from
#   what the component gives now (review the diff like code), then stops.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
update_golden=0
case "${1:-}" in
--quick) quick=1 ;;
--update-golden) update_golden=1 ;;
"") ;;
*)
    echo "usage: scripts/test.sh [--quick | --update-golden]" >&2
    exit 2
    ;;
esac

jobs="$(nproc)"
total_start=$SECONDS
stage_start=$SECONDS

# Processor seconds used so far by the programs this shell ran and waited for: the builtin
# `times` runs in this shell (in a subshell it would count only the subshell) and writes them to
# a file that `cpu_seconds` adds up. Beside the wall time it shows what a stage costs on a
# machine that other work keeps busy.
mkdir -p build
cpu_file=build/.stage-cpu
cpu_seconds() {
    awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } }
         END { printf "%d\n", s }' "$cpu_file"
}
stage_cpu=0
stage() {
    echo "== $1"
    stage_start=$SECONDS
    times >"$cpu_file"
    stage_cpu=$(cpu_seconds)
}
# The second lane (below) reports what it used when it ends; that joins this shell's count in
# whichever stage is running then, so it is taken out of that stage.
side_cpu_file=build/.side-lane-total
side_counted=0
stage_done() {
    local lane_ended=0
    if [ "$side_counted" = 0 ] && [ -n "${side_pid:-}" ] && ! kill -0 "$side_pid" 2>/dev/null &&
        [ -s "$side_cpu_file" ]; then
        lane_ended=$(cat "$side_cpu_file")
        side_counted=1
    fi
    times >"$cpu_file"
    echo "   ($((SECONDS - stage_start)) s, $(($(cpu_seconds) - stage_cpu - lane_ended)) s of processor time)"
}

# Runs ctest quietly, showing the log only when something failed.
run_ctest() {
    local preset=$1
    shift
    local log="build/$preset/ctest.log"
    if ! ctest --preset "$preset" -j"$jobs" "$@" >"$log" 2>&1; then
        grep -v -E '^ +Start|Passed' "$log"
        exit 1
    fi
    grep -E "tests passed" "$log"
}

stage "set-up"
if [ "$quick" = 1 ] || [ "$update_golden" = 1 ]; then TESSARO_NO_COM=1 scripts/setup.sh; else scripts/setup.sh; fi
stage_done

if [ "$update_golden" = 1 ]; then
    stage "native build"
    cmake --preset default >/dev/null
    cmake --build --preset default -j"$jobs" --target tessaro_golden
    stage_done
    stage "golden files"
    TESSARO_UPDATE_GOLDEN=1 build/default/tests/tessaro_golden --gtest_brief=1
    git status --short tests/golden
    stage_done
    exit 0
fi

if [ "$quick" = 1 ]; then
    stage "native build"
    cmake --preset default >/dev/null
    cmake --build --preset default -j"$jobs"
    stage_done
    stage "native tests"
    run_ctest default
    stage_done
    times >"$cpu_file"
    echo "== all quick checks passed in $((SECONDS - total_start)) s ($(cpu_seconds) s of processor time)"
    exit 0
fi

stage "native build (product, tessaro-dd, golden files check)"
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target qmxvrs tessaro-dd tessaro_golden
stage_done

# The fuzz targets and the COM builds share nothing with the native and sanitizer stages: they
# run alongside them as a second lane, filling the time in which those link or wait for single
# test processes. Its output is shown when it ends; a failure there fails the run.
side_log=build/side-lane.log
side_lane() {
    cpu_file=build/.side-lane-cpu # this lane's own, as it runs beside the stages below
    # Each libFuzzer target over its seed corpus and a fixed number of runs (its own clang build).
    if [ "${TESSARO_NO_FUZZ:-0}" != 1 ]; then
        stage "fuzz regression"
        scripts/fuzz.sh --regress
        stage_done
    fi
    if [ "${TESSARO_NO_COM:-0}" != 1 ]; then
        scripts/test-com.sh
    fi
    times >"$cpu_file"
    cpu_seconds >"$side_cpu_file"
}
rm -f "$side_cpu_file"
side_lane >"$side_log" 2>&1 &
side_pid=$!
trap 'kill -- "$side_pid" 2>/dev/null || true' EXIT

stage "native command-line checks and golden files"
run_ctest default -L "cli|golden"
stage_done

# The device browser in headless chromium (TESSARO_NO_BROWSER=1 skips it); prints its time.
if [ "${TESSARO_NO_BROWSER:-0}" != 1 ]; then
    scripts/test-browser.sh
fi

stage "sanitizer build"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
stage_done
stage "sanitizer tests"
run_ctest sanitize
stage_done

stage "code checks"
scripts/check.sh
stage_done

echo "== fuzz regression and COM server (run alongside the stages above)"
side_start=$SECONDS
if ! wait "$side_pid"; then
    cat "$side_log"
    echo "== the fuzz or COM stage failed"
    exit 1
fi
trap - EXIT
grep -v -E '^\[[0-9]+/[0-9]+\]|^ +Start|^[0-9]+/[0-9]+ Test' "$side_log"
echo "   (waited $((SECONDS - side_start)) s for it)"
times >"$cpu_file"
echo "== all checks passed in $((SECONDS - total_start)) s ($(cpu_seconds) s of processor time)"
