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
# One warm server for all tests that share this prefix.
start_warm_server

cd "$BUILD_DIR"
# Two at a time, on this machine kind's two cores: the reliability suite and
# the 144-DPI run have a prefix and a display of their own, the rest share
# the first and take turns (tests/CMakeLists.txt).
ctest --output-on-failure --timeout 1500 --parallel 2 "$@"
