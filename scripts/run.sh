#!/usr/bin/env bash
# Installs what is missing, builds, and runs tessaro-dd with the given arguments
# (default: the device identity).
set -euo pipefail
cd "$(dirname "$0")/.."
TESSARO_NO_COM=1 scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target tessaro-dd >/dev/null
exec build/default/tools/tessaro-dd/tessaro-dd "${@:-identity}"
