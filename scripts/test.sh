#!/usr/bin/env bash
# Builds everything and runs every test under Wine, on an Xvfb display of its
# own when there is none. Works on a fresh Debian machine as root.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$BUILD_DIR"

source "$root/scripts/wine-env.sh"
ensure_display
ensure_prefix
# One warm server and Wine's services for all tests, started here with no
# standard streams: processes that outlive a test must not hold CTest's
# output pipe open.
wineserver -p >/dev/null 2>&1 </dev/null || true
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true

cd "$BUILD_DIR"
ctest --output-on-failure --timeout 1500 "$@"
