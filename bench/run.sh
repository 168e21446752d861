#!/usr/bin/env bash
# The benchmark: builds in release mode with the benchmark programs, lays out
# dock folders, and measures the product against bare programs of ours under
# Wine, on an Xvfb display and in a Wine prefix of its own, with a warm
# wineserver. Prints a table: min / median / max of each side and the ratio
# of the medians. Not a test: nothing here passes or fails.
#
#   bash bench/run.sh [build folder]      (default: build-bench)
# Environment: RUNS (rounds per case, default 21), STATUS_RUNS (default 3),
#   PROFILES (profiles in the scale case, default 10000), PAUSE_MS (the rest
#   before every run, default 250), SKIP_BUILD=1, ONLY (the labels of the
#   cases to run, separated by spaces; the rows of the others say n/a),
#   BEFORE_EXE (the program of an earlier build: its automatic run,
#   interactive start and switch are measured in the same rounds, for rows
#   that compare this build with it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Absolute, because Wine takes its prefix (inside the build folder) only so.
export BUILD_DIR="$(realpath -m "${1:-${BUILD_DIR:-$root/build-bench}}")"
RUNS="${RUNS:-21}"
STATUS_RUNS="${STATUS_RUNS:-3}"
PROFILES="${PROFILES:-10000}"
PAUSE_MS="${PAUSE_MS:-250}"

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DTPM_BUILD_BENCH=ON -DTPM_BUILD_TESTS=OFF >/dev/null
  bash "$root/scripts/build.sh" "$BUILD_DIR"
fi
bin="$BUILD_DIR/bin"
grep -q 'CMAKE_BUILD_TYPE:STRING=Release' "$BUILD_DIR/CMakeCache.txt" || { echo "not a release build" >&2; exit 1; }

source "$root/scripts/wine-env.sh"
ensure_display
ensure_prefix
# Under Xvfb there is no window manager, and Wine waits up to 2 s for one
# whenever a managed window hides: the switch's dock closes its window in
# every run. The dock and the switch's floor are left unmanaged; the
# program's switch shows no window, and the program keeps Wine's default so
# that its interactive start stays comparable with earlier runs.
for exe in Tessarine.exe bench_floor_switch.exe bench_floor_switch_themed.exe; do
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
done
# A warm server for the whole run, with no standard streams held open.
wineserver -p >/dev/null 2>&1 </dev/null || true
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true

work="$BUILD_DIR/bench-run"
rm -rf "$work"
mkdir -p "$work"
win() { echo "Z:${1//\//\\}"; }

# A dock folder: the programs given (under their own names), a dock that
# ends at once as Tessarine.exe, and three live files of a realistic size.
dock_folder() { # folder program...
  local folder="$1"
  shift
  mkdir -p "$folder"
  cp "$@" "$folder/"
  cp "$bin/bench_quit_at_once.exe" "$folder/Tessarine.exe"
  head -c 24000 /dev/urandom | base64 >"$folder/DockItems.xml"
  head -c 6000 /dev/urandom | base64 >"$folder/DockletsData.xml"
  head -c 3000 /dev/urandom | base64 >"$folder/Settings.xml"
}

product="$bin/TessarineProfileManager.exe"
bare_list="$bin/bench_bare_list_themed.exe"
bare_window="$bin/bench_bare_window.exe"
# The automatic runs' folders get their three generations from the driver,
# afresh before every run.
dock_folder "$work/auto-ours" "$product" "$bin/bench_phases.exe"
dock_folder "$work/auto-floor" "$bin/bench_floor_auto_themed.exe" "$bin/bench_floor_auto.exe" \
  "$bin/bench_bare_imports.exe"
# Interactive starts: twenty real profiles; none; the scale case's many.
dock_folder "$work/start-20" "$product" "$bare_window" "$bare_list" "$bin/bench_bare_list.exe" \
  "$bin/bench_phases.exe"
for n in $(seq -w 1 20); do
  mkdir -p "$work/start-20/profiles/profile-$n"
  cp "$work/start-20"/*.xml "$work/start-20/profiles/profile-$n/"
done
# Switches: the dock runs and closes at once when asked; "work" holds
# other files of the same sizes; live-start holds the live files every
# switch starts from.
switch_folder() { # folder program...
  local folder="$1"
  dock_folder "$@"
  cp "$bin/bench_dock.exe" "$folder/Tessarine.exe"
  mkdir -p "$folder/live-start" "$folder/profiles/work"
  cp "$folder"/*.xml "$folder/live-start/"
  for f in DockItems.xml DockletsData.xml Settings.xml; do
    head -c "$(stat -c %s "$folder/$f")" /dev/urandom | base64 -w0 | head -c "$(stat -c %s "$folder/$f")" \
      >"$folder/profiles/work/$f"
  done
}
switch_folder "$work/switch-ours" "$product"
switch_folder "$work/switch-floor" "$bin/bench_floor_switch_themed.exe" "$bin/bench_floor_switch.exe"
if [ -n "${BEFORE_EXE:-}" ]; then
  for folder in auto-ours start-20 switch-ours; do
    cp "$BEFORE_EXE" "$work/$folder/TessarineProfileManager-before.exe"
  done
fi
dock_folder "$work/start-none" "$product" "$bare_list"
dock_folder "$work/start-many" "$product" "$bare_list"
mkdir -p "$work/start-many/profiles"
(cd "$work/start-many/profiles" && seq -f 'profile-%05g' 1 "$PROFILES" | xargs mkdir)

cases="$work/cases.txt"
# One case: label kind folder program arguments list-count status-text setup.
add_case() {
  printf '%s\t%s\t%s\t"%s"%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$(win "$work/$3")" "$(win "$work/$3/$4")" \
    "${5:+ $5}" "$6" "$7" "$PAUSE_MS" "$8" >>"$cases"
}
: >"$cases"
# Automatic runs: until the process ends, three generations before each.
add_case auto_ours exit auto-ours TessarineProfileManager.exe /auto 0 - generations
add_case auto_floor exit auto-floor bench_floor_auto_themed.exe /auto 0 - generations
add_case auto_floor_plain exit auto-floor bench_floor_auto.exe /auto 0 - generations
add_case auto_imports exit auto-floor bench_bare_imports.exe /auto 0 - generations
add_case auto_phases exit auto-ours bench_phases.exe /auto 0 - generations
add_case auto_floor_phases exit auto-floor bench_floor_auto_themed.exe '/auto /phases' 0 - generations
add_case auto_floor_owner exit auto-floor bench_floor_auto_themed.exe '/auto /owner' 0 - generations
# Switches: until the process ends, which it does once it has started the
# dock; a running dock and the same files before each.
add_case switch_ours exit switch-ours TessarineProfileManager.exe '/restore work' 0 - switch
add_case switch_floor exit switch-floor bench_floor_switch_themed.exe '' 0 - switch
if [ -n "${BEFORE_EXE:-}" ]; then
  add_case auto_before exit auto-ours TessarineProfileManager-before.exe /auto 0 - generations
  add_case start_before window start-20 TessarineProfileManager-before.exe '' 20 - -
  add_case switch_before exit switch-ours TessarineProfileManager-before.exe '/restore work' 0 - switch
fi
# Interactive starts: until a visible window's list box answers with the
# number of profiles, the same condition for every side.
add_case start_ours window start-20 TessarineProfileManager.exe '' 20 - -
add_case start_window window start-20 bench_bare_window.exe '' 20 - -
add_case start_bare window start-20 bench_bare_list_themed.exe '' 20 - -
add_case start_bare_plain window start-20 bench_bare_list.exe '' 20 - -
add_case start_bare_status window start-20 bench_bare_list_themed.exe /status 20 - -
add_case start_bare_order window start-20 bench_bare_list_themed.exe '/com /status' 20 - -
add_case start_phases window start-20 bench_phases.exe '' 20 - -
add_case start_window_phases window start-20 bench_bare_window.exe /phases 20 - -
add_case start_window_owner window start-20 bench_bare_window.exe /owner 20 - -
# The scale case: the product's list is filled when its status line says so.
add_case none_ours window start-none TessarineProfileManager.exe '' 0 'Could not find any Backups.' -
add_case many_ours window start-many TessarineProfileManager.exe '' "$PROFILES" "$PROFILES Backups loaded." -
add_case none_bare window start-none bench_bare_list_themed.exe '' 0 - -
add_case many_bare window start-many bench_bare_list_themed.exe '' "$PROFILES" - -

if [ -n "${ONLY:-}" ]; then
  grep -E "^($(echo $ONLY | tr ' ' '|'))	" "$cases" >"$cases.only" && mv "$cases.only" "$cases"
fi
samples="$work/samples.txt"
echo "Measuring: $RUNS rounds of every case, interleaved (plus one warm-up round), $PAUSE_MS ms before each run..." >&2
wine "$bin/bench_driver.exe" "$(win "$cases")" "$RUNS" 1 </dev/null | tr -d '\r' >"$samples"
echo "Status log: $STATUS_RUNS runs of 5,000 lines..." >&2
wine "$bin/bench_status_log.exe" "$STATUS_RUNS" 5000 </dev/null | tr -d '\r' >>"$samples"

exe_bytes=$(stat -c %s "$product")
stripped="$work/stripped.exe"
x86_64-w64-mingw32-strip -o "$stripped" "$product"
stripped_bytes=$(stat -c %s "$stripped")
dlls=$(x86_64-w64-mingw32-objdump -p "$product" | awk '/DLL Name:/ {print $3}' | sort -u | paste -sd' ')

# min, median and max of one label's samples of one unit.
stats() { # label unit
  awk -F'\t' -v l="$1" -v u="$2" '$1 == l && $2 == u {print $3}' "$samples" | sort -g |
    awk '{v[NR] = $1} END {
      if (NR == 0) { print "n/a n/a n/a 0"; exit }
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.1f %.1f %.1f %d\n", v[1], m, v[NR], NR }'
}
median() { stats "$1" "$2" | awk '{print $2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "n/a" && b + 0 > 0) printf "%.2f", a / b; else print "n/a" }'; }
row() { # figure unit ours-label base-label goal
  local omin omed omax on bmin bmed bmax bn
  read -r omin omed omax on <<<"$(stats "$3" "$2")"
  read -r bmin bmed bmax bn <<<"$(stats "$4" "$2")"
  printf '| %s | %s / **%s** / %s | %s / **%s** / %s | %s | %s |\n' "$1" "$omin" "$omed" "$omax" \
    "$bmin" "$bmed" "$bmax" "$(ratio "$omed" "$bmed")" "$5"
}
# A goal's line: its ratio of medians against its bound, and the samples.
goal() { # name unit ours-label base-label bound
  local r n
  r=$(ratio "$(median "$3" "$2")" "$(median "$4" "$2")")
  n=$(stats "$3" "$2" | awk '{print $4}')
  printf -- '- %s: **%s** (goal <= %s, %s), %s samples a side\n' "$1" "$r" "$5" \
    "$(awk -v r="$r" -v g="$5" 'BEGIN { if (r == "n/a") print "no result"; else print (r + 0 <= g + 0) ? "met" : "missed" }')" "$n"
}

many_extra=$(awk -v a="$(median many_ours ms)" -v b="$(median none_ours ms)" 'BEGIN {printf "%.1f", a - b}')
bare_extra=$(awk -v a="$(median many_bare ms)" -v b="$(median none_bare ms)" 'BEGIN {printf "%.1f", a - b}')

table="$work/table.md"
{
echo "Benchmark run of $(date -u '+%Y-%m-%d %H:%M UTC'): $RUNS rounds per case, $PAUSE_MS ms before each run (status log: $STATUS_RUNS runs)"
echo "Machine: $(nproc) CPUs, $(lscpu | awk -F: '/Model name/ {gsub(/^ +/, "", $2); print $2; exit}'), $(wine --version 2>/dev/null), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo '| Figure | Ours min / **median** / max | Baseline min / **median** / max | Ratio of medians | Goal |'
echo '|---|---|---|---|---|'
row '1. Automatic run (/auto), ms, vs its floor (hidden windows + rich edit, process walk, rotation, 3 copies via temporary files, ShellExecute; our manifest)' ms auto_ours auto_floor '<= 1.05'
echo '| *Explaining 1:* | | | | |'
row '1a. The floor with our manifest vs without' ms auto_floor auto_floor_plain '-'
row '1b. Empty program with our imports and manifest vs the floor' ms auto_imports auto_floor '-'
row '1c. Automatic run vs the floor with a fourth hidden window that owns the others (the application window the start-up asks for)' ms auto_ours auto_floor_owner '-'
row '2. Interactive start until the visible list holds 20 profiles, ms (vs the same window written bare: every control with its fonts, the status pane with two coloured lines, logo and help glyph, two hidden dialogs, the dock check, the list from the same folder; COM first; our manifest)' ms start_ours start_window '<= 1.05'
row '3. Peak working set of that interactive start, KB (vs the same window written bare)' peak_ws_kb start_ours start_window '<= 1.02'
echo '| *Explaining 2 and 3 (information):* | | | | |'
row '2a. Interactive start vs one window + list box filled from the same folder (our manifest)' ms start_ours start_bare '-'
row '2b. The same window written bare vs one window + list box (both our manifest)' ms start_window start_bare '-'
row '2c. Interactive start vs one window + list box without manifest' ms start_ours start_bare_plain '-'
row '2d. One window + list box + rich-edit pane vs without the pane (both our manifest)' ms start_bare_status start_bare '-'
row '2e. One window + list box + rich-edit pane, COM initialised first (the least the start-up order allows) vs the bare list window (both our manifest)' ms start_bare_order start_bare '-'
row '2f. Interactive start vs that least start' ms start_ours start_bare_order '-'
row '2g. Interactive start vs the same window written bare, owned by a hidden application window that carries the taskbar button (as the start-up asks)' ms start_ours start_window_owner '-'
row '3a. Peak working set, interactive start vs one window + list box (our manifest)' peak_ws_kb start_ours start_bare '-'
row '3b. Peak working set, the same window written bare vs one window + list box (both our manifest)' peak_ws_kb start_window start_bare '-'
row '3c. Peak working set vs one window + list box without manifest' peak_ws_kb start_ours start_bare_plain '-'
row '3d. Peak working set, one window + list box + rich-edit pane vs without the pane (both our manifest)' peak_ws_kb start_bare_status start_bare '-'
row '3e. Peak working set, the least start (pane, COM first) vs the bare list window (both our manifest)' peak_ws_kb start_bare_order start_bare '-'
row '3f. Peak working set, interactive start vs that least start' peak_ws_kb start_ours start_bare_order '-'
row '3g. Peak working set, interactive start vs the same window written bare with the application window' peak_ws_kb start_ours start_window_owner '-'
row '7. Switch (/restore work), ms, from its start until it has started the dock, vs its floor (hidden windows + rich edit, the close request to a running dock and the wait, the keep in before-switch, 3 staged copies, ShellExecute; our manifest)' ms switch_ours switch_floor '-'
row "4. Start-up with $PROFILES profiles, ms (vs bare enumeration + LB_ADDSTRING, same folder, our manifest)" ms many_ours many_bare '-'
printf '| 4. Extra time for %s profiles over none, ms (ours vs bare) | %s | %s | %s | <= 3 |\n' "$PROFILES" \
  "$many_extra" "$bare_extra" "$(ratio "$many_extra" "$bare_extra")"
row '5. Status log, us per line: last 500 (ours) vs first 500 (baseline) of 5,000' us_per_line status_last500 status_first500 '<= 1.5'
printf '| 6. Executable size, bytes (as built / stripped) | %s / %s | - | - | < 1,572,864 |\n' "$exe_bytes" "$stripped_bytes"
if [ -n "${BEFORE_EXE:-}" ]; then
  echo "| *This build vs the one before ($(basename "$(dirname "$(dirname "$BEFORE_EXE")")")), same rounds:* | | | | |"
  row 'B1. Automatic run, ms' ms auto_ours auto_before '-'
  row 'B2. Interactive start until the list holds 20 profiles, ms' ms start_ours start_before '-'
  row 'B3. Peak working set of that start, KB' peak_ws_kb start_ours start_before '-'
  row 'B4. Switch, ms' ms switch_ours switch_before '-'
fi
echo
echo "Goals (ratio of medians):"
goal '1. Automatic run vs its floor' ms auto_ours auto_floor 1.05
goal '2. Interactive start to a filled list vs the same window written bare' ms start_ours start_window 1.05
goal '3. Peak working set of an interactive start vs the same window written bare' peak_ws_kb start_ours start_window 1.02
printf -- '- 4. Extra time for %s profiles vs the bare enumeration'"'"'s: **%s** (goal <= 3, %s)\n' "$PROFILES" \
  "$(ratio "$many_extra" "$bare_extra")" \
  "$(awk -v r="$(ratio "$many_extra" "$bare_extra")" 'BEGIN { if (r == "n/a") print "no result"; else print (r + 0 <= 3) ? "met" : "missed" }')"
echo
echo "Imported DLLs: $dlls"
# Where each start's time goes, step by step.
python3 "$root/bench/phases.py" 'Automatic run' "$work/auto-ours/phases.txt" ended
python3 "$root/bench/phases.py" 'Its floor' "$work/auto-floor/phases.txt" floor-ended
python3 "$root/bench/phases.py" 'Interactive start, 20 profiles' "$work/start-20/phases.txt" before-loop
python3 "$root/bench/phases.py" 'The same window written bare, 20 profiles' "$work/start-20/phases.txt" bare-before-loop
} | tee "$table"
echo
echo "Table: $table"
echo "Raw samples: $samples"
