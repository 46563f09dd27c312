#!/usr/bin/env bash
# Builds the COM server for 64-bit Windows (its tests under wine64) and 32-bit Windows (the
# product), runs the COM tests and the static checks of the DLLs, printing the time of each
# stage. Both builds share one wine prefix, made once, and one type library tool. Exits
# non-zero on the first failure.
#
# Needs: cmake, ninja, g++-mingw-w64-i686, g++-mingw-w64-x86-64, mingw-w64-tools (widl), wine64,
# libwine-dev (oaidl.idl), python3-pefile, googletest (sources in /usr/src/googletest).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"
prefix="$PWD/build/wine"
tool="$PWD/build/windows-x64/component/com/make_typelib.exe"
stage_start=$SECONDS
stage() {
    echo "== $1"
    stage_start=$SECONDS
}
stage_done() {
    echo "   ($((SECONDS - stage_start)) s)"
}

stage "wine prefix"
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    WINEPREFIX="$prefix" WINEDEBUG=-all /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver --wait
fi
stage_done

for preset in windows-x64 windows-x86; do
    extra=(-DTESSARO_WINEPREFIX="$prefix")
    [ "$preset" = windows-x86 ] && extra+=(-DTESSARO_MAKE_TYPELIB="$tool")
    stage "${preset}: build"
    cmake --preset "$preset" "${extra[@]}" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    stage_done
    stage "${preset}: tests"
    ctest --preset "$preset"
    stage_done
done
echo "== COM server: all checks passed"
