#!/usr/bin/env bash
# Makes the documentation's screenshots in docs/: the main window, the name
# dialog and the info window at 96 DPI, and again at 144 DPI; a profile's
# menu, the desktop shortcut dialog and the window menu at 96 DPI. The
# program runs inside a Wine desktop window, so that its windows have frames
# and captions; the test driver opens the windows and saves what the screen
# shows of each.
# Needs a build (scripts/build.sh) and ImageMagick's convert.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
source "$root/scripts/wine-env.sh"
ensure_display

out="$BUILD_DIR/screenshots"
rm -rf "$out" && mkdir -p "$out"
base_prefix="$WINEPREFIX"

# Runs the screenshot test in the prefix $1 at the DPI $2; $3.. are extra
# environment settings.
shoot() {
  local prefix="$1" dpi="$2"; shift 2
  export WINEPREFIX="$prefix"
  ensure_prefix
  set_prefix_dpi "$dpi"
  env "$@" TPM_SCREENSHOT_DIR="$(winepath -w "$out")" \
    wine explorer /desktop=shots,1024x768 "$(winepath -w "$BUILD_DIR/bin/test_e2e.exe")" \
      --gtest_filter=WindowLayoutTest.DISABLED_SaveScreenshots --gtest_also_run_disabled_tests \
      </dev/null >"$out/run-$dpi.log" 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
}

shoot "$base_prefix" 96
# A second prefix for 144 DPI, so that the tests' prefix keeps 96.
shoot "$BUILD_DIR/wineprefix-144dpi" 144 TPM_SCREENSHOT_SUFFIX=-144dpi

mkdir -p "$root/docs"
for picture in main-window name-dialog info-window profile-menu shortcut-dialog window-menu \
               main-window-144dpi name-dialog-144dpi info-window-144dpi; do
  if [ ! -f "$out/$picture.bmp" ]; then
    echo "missing $picture; see $out/run-*.log" >&2
    exit 1
  fi
  convert "$out/$picture.bmp" "$root/docs/$picture.png"
  echo "docs/$picture.png"
done
