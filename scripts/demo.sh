#!/usr/bin/env bash
# Builds the program and starts it in a demo dock folder (demo/ in the
# repository): the stand-in dock, three sample data files, two sample
# profiles and our program. On the user's display when DISPLAY is set;
# otherwise under Xvfb, where it saves a screenshot and says where.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
demo="$root/demo"

bash "$root/scripts/install-deps.sh"
# Only what the demo shows: the program and the stand-in dock. The tests
# stay configured in the same build folder, for scripts/test.sh.
bash "$root/scripts/build.sh" "$BUILD_DIR" TessarineProfileManager Tessarine

echo "Laying out the demo dock folder in $demo"
rm -rf "$demo"
mkdir -p "$demo/profiles"
cp "$BUILD_DIR/bin/TessarineProfileManager.exe" "$BUILD_DIR/bin/Tessarine.exe" "$demo/"
cp "$root/scripts/demo-files/"*.xml "$demo/"
for profile in work gaming; do
  mkdir -p "$demo/profiles/$profile"
  cp "$root/scripts/demo-files/"*.xml "$demo/profiles/$profile/"
done
sed -i 's/<IconSize>48/<IconSize>64/' "$demo/profiles/gaming/Settings.xml"

source "$root/scripts/wine-env.sh"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  ensure_prefix
  echo "Starting Tessarine Profile Manager on $DISPLAY; close its window to end."
  cd "$demo" && exec wine TessarineProfileManager.exe
fi

ensure_display
ensure_prefix
shot="$demo/screenshot.png"
cd "$demo"
# Wine's own desktop window draws the window frames that a bare X server
# has no window manager for.
wine explorer /desktop=TessarineDemo,640x480 TessarineProfileManager.exe >/dev/null 2>&1 </dev/null &
for _ in $(seq 1 150); do
  xdotool search --name "^Tessarine Profile Manager$" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1.5   # let it paint
import -window root -crop 640x480+0+0 +repage "$shot"
echo "Screenshot of the running program: $shot"
wineserver -k >/dev/null 2>&1 || true
