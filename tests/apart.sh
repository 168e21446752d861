#!/usr/bin/env bash
# Runs a test program in a Wine prefix and on an Xvfb display of its own, so
# that CTest can run it beside the programs that share the tests' prefix: no
# window, focus, key, screen pixel or registry value of one can reach the
# other. The prefix is made on the first run; the display and the prefix's
# server end with the run.
# Usage: apart.sh <name> <build folder> <command...>
set -euo pipefail
name="$1"
export BUILD_DIR="$2"
shift 2
export WINEPREFIX_OVERRIDE="$BUILD_DIR/wineprefix-$name"
source "$(dirname "$0")/../scripts/wine-env.sh"
# Never the display of the run that started us.
unset DISPLAY
ensure_display
ensure_prefix
start_warm_server
# Not exec'd: the display and the server end when this script does. The
# output goes through a file of its own, as for every test program.
bash "$(dirname "$0")/own-output.sh" "$@"
