#!/usr/bin/env bash
# Installs what the builds need from Debian's packages, skipping what is already there.
set -euo pipefail

packages=(cmake ninja-build ccache g++ python3 libgtest-dev libcli11-dev nlohmann-json3-dev
  clang-format clang-tidy)
# The live link: Asio for HART-IP and serial I/O, OpenSSL for HART-IP version 2 (TLS and DTLS
# with pre-shared keys); socat (linked pseudo-terminals) and tshark (an independent HART-IP
# decoder, also of the decrypted TLS session) for its tests.
packages+=(libasio-dev libssl-dev socat tshark)
# The device browser (tessaro-dd serve): cpp-httplib (found through pkg-config), node and npm
# for its front-end libraries (installed once below with `npm ci`), and headless chromium with
# its driver and selenium for the browser tests.
packages+=(pkg-config libcpp-httplib-dev nodejs)
[ "${TESSARO_NO_BROWSER:-0}" = 1 ] || packages+=(chromium chromium-driver python3-selenium)
command -v npm >/dev/null || packages+=(npm) # a node from elsewhere may bring its own npm
# The device records: SQLite (embedded) and PostgreSQL through libpqxx; the PostgreSQL server
# for the records tests, which start a throw-away cluster of their own.
packages+=(libsqlite3-dev libpqxx-dev postgresql)
# The libFuzzer targets (scripts/fuzz.sh): clang with its fuzzer and sanitizer run-times.
packages+=(clang-14 libclang-rt-14-dev)
# The benchmarks (scripts/bench.sh): Google Benchmark, and valgrind for instruction counts.
packages+=(libbenchmark-dev valgrind)
# The COM build (mingw-w64 cross compilers, widl, wine64 for the COM tests, pefile for the
# static checks of the DLL); skipped with TESSARO_NO_COM=1.
if [ "${TESSARO_NO_COM:-0}" != 1 ]; then
  packages+=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools wine64 libwine-dev python3-pefile googletest)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  # tshark's set-up would otherwise ask whether to install dumpcap set-uid.
  echo "wireshark-common wireshark-common/install-setuid boolean false" | $sudo debconf-set-selections
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The device browser's front-end libraries, at the versions web/package-lock.json pins; the
# build embeds them, so configuring and building need no network afterwards.
web="$(dirname "$0")/../web"
if [ ! -f "$web/node_modules/uplot/dist/uPlot.iife.min.js" ]; then
  echo "Installing the device browser's npm packages (web/package-lock.json)"
  (cd "$web" && npm ci --no-audit --no-fund --silent)
fi
