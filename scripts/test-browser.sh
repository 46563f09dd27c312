#!/usr/bin/env bash
# The device browser in headless chromium (chromium-driver and python3-selenium) against the
# simulated transmitter: one browser session walks the page and saves screenshots of the main
# pages to build/browser-images/ (TESSARO_BROWSER_IMAGES=docs/images refreshes the ones the
# README shows). Uses the tessaro-dd of the default build (built if needed).
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
echo "== browser tests (headless chromium)"
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target tessaro-dd >/dev/null
# Debian's python, which python3-selenium extends. What the walk writes to the device is kept
# in records of the build folder, not in the user's own.
XDG_DATA_HOME="$PWD/build/browser-data" /usr/bin/python3 tests/browser/walk.py --dd build/default/tools/tessaro-dd/tessaro-dd --images "${TESSARO_BROWSER_IMAGES:-build/browser-images}"
echo "   ($((SECONDS - start)) s)"
