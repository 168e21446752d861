# Sourced by the scripts: a Wine prefix of our own inside the build folder,
# initialised once, and a display (the user's, or an Xvfb of our own).
# Expects BUILD_DIR to be set.
export WINEPREFIX="${WINEPREFIX_OVERRIDE:-$BUILD_DIR/wineprefix}"
export WINEDEBUG=-all
# No Mono or Gecko installer; and no menu builder: Wine would turn every
# shortcut the program makes, and the prefix's own, into launchers on this
# machine's desktop and in its menus, outside the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do
      # Test programs run side by side each start one: of two that picked
      # the same number at once, the one whose server lost tries the next.
      kill -0 "$XVFB_PID" 2>/dev/null || continue 2
      xdpyinfo >/dev/null 2>&1 && kill -0 "$XVFB_PID" 2>/dev/null && return 0
      sleep 0.05
    done
  done
  echo "Could not start Xvfb" >&2
  return 1
}

stop_xvfb() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}

ensure_display() {
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    start_xvfb
    trap stop_xvfb EXIT
  fi
}

# Creates the prefix on first use; later runs find it ready. Every use also
# checks its fonts, so that prefixes made before they were copied get them.
ensure_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Initialising the Wine prefix in $WINEPREFIX (once)"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  install_wine_fonts
}

# Wine draws window texts in Tahoma and caption buttons and scroll arrows in
# Marlett. Debian's fonts-wine ships them, but a prefix made by wineboot does
# not find them there, so every text falls back to a wider face and the
# caption buttons show letters; in the prefix's own Fonts folder Wine uses
# them. Copied only when newer, so a second run costs nothing.
wine_fonts_source=/usr/share/wine/fonts
install_wine_fonts() {
  if [ ! -f "$wine_fonts_source/tahoma.ttf" ]; then
    echo "Wine's fonts are missing in $wine_fonts_source (Debian package fonts-wine);" \
         "windows will be drawn in a fallback face" >&2
    return 0
  fi
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp -u "$wine_fonts_source"/* "$fonts/"
}

# A warm server and Wine's services for the tests that follow, started with no
# standard streams: processes that outlive a test must not hold CTest's
# output pipe open.
start_warm_server() {
  wineserver -p >/dev/null 2>&1 </dev/null || true
  wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
}

# Sets the prefix's DPI, by which Wine scales windows and fonts, for the
# programs started after it. Waits for the prefix's Wine server to end, so
# it must come before a server is started to stay (wineserver -p).
set_prefix_dpi() {
  wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w
}
