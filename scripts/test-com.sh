#!/usr/bin/env bash
# Builds the COM server for 32-bit Windows (the product) and 64-bit Windows (its tests), runs
# the static checks of the 32-bit DLL and the COM tests under wine64. Exits non-zero on the
# first failure.
#
# Needs: cmake, g++-mingw-w64-i686, g++-mingw-w64-x86-64, mingw-w64-tools (widl), wine64,
# libwine-dev (oaidl.idl), python3-pefile, googletest (sources in /usr/src/googletest).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-2}"
for preset in windows-x86 windows-x64; do
    echo "== ${preset}: configure and build"
    cmake --preset "${preset}"
    cmake --build --preset "${preset}" -j "${jobs}"
    echo "== ${preset}: tests"
    ctest --preset "${preset}"
done
echo "== COM server: all checks passed"
