#!/usr/bin/env bash
# Installs what the builds need from Debian's packages, skipping what is already there.
set -euo pipefail

packages=(cmake make g++ python3 libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev)
# The libFuzzer targets (scripts/fuzz.sh): clang with its fuzzer and sanitizer run-times.
packages+=(clang-14 libclang-rt-14-dev)
# The COM build (mingw-w64 cross compilers, widl, wine64 for the COM tests, pefile for the
# static checks of the DLL); skipped with TESSARO_NO_COM=1.
if [ "${TESSARO_NO_COM:-0}" != 1 ]; then
  packages+=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools wine64 libwine-dev python3-pefile googletest)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
