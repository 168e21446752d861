#!/usr/bin/env bash
# Runs a test program at another DPI. The DPI is a setting of the whole Wine
# prefix, so this runs in a prefix of its own beside the tests' one (the same
# that scripts/screenshots.sh uses for that DPI), with a server of its own
# that it ends afterwards.
# Usage: at-dpi.sh <dpi> <build folder> <test program> [gtest filter]
set -euo pipefail
dpi="$1"
export BUILD_DIR="$2"
export WINEPREFIX_OVERRIDE="$BUILD_DIR/wineprefix-${dpi}dpi"
source "$(dirname "$0")/../../scripts/wine-env.sh"
# A display of its own too, so that CTest can run it beside the tests on the
# first prefix (see tests/apart.sh).
unset DISPLAY
ensure_display
ensure_prefix
set_prefix_dpi "$dpi"
start_warm_server
result=0
# The layout tests check that the windows really are at this DPI.
TPM_EXPECTED_DPI="$dpi" wine "$3" --gtest_filter="${4:-*}" --gtest_color=no || result=$?
wineserver -k >/dev/null 2>&1 || true
exit "$result"
