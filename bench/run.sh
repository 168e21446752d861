#!/usr/bin/env bash
# The benchmark: builds in release mode with the benchmark programs, lays out
# dock folders, and measures the product against bare programs of ours under
# Wine, on an Xvfb display and in a Wine prefix of its own, with a warm
# wineserver. Prints a table: min / median / max of each side and the ratio
# of the medians. Not a test: nothing here passes or fails.
#
#   bash bench/run.sh [build folder]      (default: build-bench)
# Environment: RUNS (rounds per case, default 15), STATUS_RUNS (default 3),
#   PROFILES (profiles in the scale case, default 10000), SKIP_BUILD=1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${1:-${BUILD_DIR:-$root/build-bench}}"
RUNS="${RUNS:-15}"
STATUS_RUNS="${STATUS_RUNS:-3}"
PROFILES="${PROFILES:-10000}"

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
# A warm server for the whole run, with no standard streams held open.
wineserver -p >/dev/null 2>&1 </dev/null || true
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true

work="$BUILD_DIR/bench-run"
rm -rf "$work"
mkdir -p "$work"
win() { echo "Z:${1//\//\\}"; }

# A dock folder: the program given (under its own name), a dock that ends at
# once as Tessarine.exe, and three live files of a realistic size.
dock_folder() { # folder program
  mkdir -p "$1"
  cp "$2" "$1/"
  cp "$bin/bench_quit_at_once.exe" "$1/Tessarine.exe"
  head -c 24000 /dev/urandom | base64 >"$1/DockItems.xml"
  head -c 6000 /dev/urandom | base64 >"$1/DockletsData.xml"
  head -c 3000 /dev/urandom | base64 >"$1/Settings.xml"
}
three_generations() { # folder
  local g
  for g in 1 2 3; do
    mkdir -p "$1/profiles/autobackup-$g"
    cp "$1"/*.xml "$1/profiles/autobackup-$g/"
  done
}

product="$bin/TessarineProfileManager.exe"
dock_folder "$work/auto-ours" "$product";              three_generations "$work/auto-ours"
dock_folder "$work/auto-bare" "$bin/bench_bare_auto.exe"; three_generations "$work/auto-bare"
dock_folder "$work/auto-copy" "$bin/bench_bare_copy.exe"; three_generations "$work/auto-copy"
cp "$bin/bench_bare_imports.exe" "$work/auto-copy/"
cp "$bin/bench_phases.exe" "$work/auto-ours/"
cp "$bin/bench_bare_auto_themed.exe" "$work/auto-bare/"
dock_folder "$work/start-none" "$product"
dock_folder "$work/start-many" "$product"
mkdir -p "$work/start-many/profiles"
(cd "$work/start-many/profiles" && seq -f 'profile-%05g' 1 "$PROFILES" | xargs mkdir)
dock_folder "$work/bare-list" "$bin/bench_bare_list.exe"
cp "$bin/bench_bare_list_themed.exe" "$work/bare-list/"
mkdir -p "$work/bare-list/empty"

cases="$work/cases.txt"
{
  printf 'auto_ours\texit\t%s\t"%s" /auto\t0\t-\n' "$(win "$work/auto-ours")" "$(win "$work/auto-ours/TessarineProfileManager.exe")"
  printf 'auto_phases\texit\t%s\t"%s" /auto\t0\t-\n' "$(win "$work/auto-ours")" "$(win "$work/auto-ours/bench_phases.exe")"
  printf 'auto_bare\texit\t%s\t"%s"\t0\t-\n' "$(win "$work/auto-bare")" "$(win "$work/auto-bare/bench_bare_auto.exe")"
  printf 'auto_bare_dock\texit\t%s\t"%s" /dock\t0\t-\n' "$(win "$work/auto-bare")" "$(win "$work/auto-bare/bench_bare_auto.exe")"
  printf 'auto_bare_themed\texit\t%s\t"%s"\t0\t-\n' "$(win "$work/auto-bare")" "$(win "$work/auto-bare/bench_bare_auto_themed.exe")"
  printf 'auto_imports\texit\t%s\t"%s"\t0\t-\n' "$(win "$work/auto-copy")" "$(win "$work/auto-copy/bench_bare_imports.exe")"
  printf 'auto_copy\texit\t%s\t"%s"\t0\t-\n' "$(win "$work/auto-copy")" "$(win "$work/auto-copy/bench_bare_copy.exe")"
  printf 'start_ours\twindow\t%s\t"%s"\t0\tCould not find any Backups.\n' "$(win "$work/start-none")" "$(win "$work/start-none/TessarineProfileManager.exe")"
  printf 'start_bare\twindow\t%s\t"%s"\t0\t-\n' "$(win "$work/bare-list")" "$(win "$work/bare-list/bench_bare_list.exe")"
  printf 'start_bare_themed\twindow\t%s\t"%s"\t0\t-\n' "$(win "$work/bare-list")" "$(win "$work/bare-list/bench_bare_list_themed.exe")"
  printf 'many_ours\twindow\t%s\t"%s"\t%s\t%s Backups loaded.\n' "$(win "$work/start-many")" "$(win "$work/start-many/TessarineProfileManager.exe")" "$PROFILES" "$PROFILES"
  printf 'many_bare\twindow\t%s\t"%s" %s\t%s\t-\n' "$(win "$work/bare-list")" "$(win "$work/bare-list/bench_bare_list.exe")" "$(win "$work/start-many/profiles/")" "$PROFILES"
  printf 'none_bare\twindow\t%s\t"%s" %s\t0\t-\n' "$(win "$work/bare-list")" "$(win "$work/bare-list/bench_bare_list.exe")" "$(win "$work/bare-list/empty/")"
} >"$cases"

samples="$work/samples.txt"
echo "Measuring: $RUNS rounds of every case, interleaved (plus one warm-up round)..." >&2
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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
row() { # figure unit ours-label base-label goal
  local o b
  read -r omin omed omax on <<<"$(stats "$3" "$2")"
  read -r bmin bmed bmax bn <<<"$(stats "$4" "$2")"
  printf '| %s | %s / **%s** / %s | %s / **%s** / %s | %s | %s |\n' "$1" "$omin" "$omed" "$omax" \
    "$bmin" "$bmed" "$bmax" "$(ratio "$omed" "$bmed")" "$5"
}

many_extra=$(awk -v a="$(median many_ours ms)" -v b="$(median start_ours ms)" 'BEGIN {printf "%.1f", a - b}')
bare_extra=$(awk -v a="$(median many_bare ms)" -v b="$(median none_bare ms)" 'BEGIN {printf "%.1f", a - b}')

echo
echo "Benchmark run of $(date -u '+%Y-%m-%d %H:%M UTC'): $RUNS rounds per case (status log: $STATUS_RUNS runs)"
echo "Machine: $(nproc) CPUs, $(lscpu | awk -F: '/Model name/ {gsub(/^ +/, "", $2); print $2; exit}'), $(wine --version 2>/dev/null)"
echo
echo '| Figure | Ours min / **median** / max | Baseline min / **median** / max | Ratio of medians | Goal |'
echo '|---|---|---|---|---|'
row '1. Automatic run, ms (vs hidden window + rich edit + 3 copies)' ms auto_ours auto_bare '<= 1.15'
row '1. Automatic run, ms (vs the floor: 3 copies only)' ms auto_ours auto_copy 'none (floor)'
echo '| *Explaining 1:* | | | | |'
row '1a. Automatic run vs bare run that also starts the dock (CreateProcess)' ms auto_ours auto_bare_dock '-'
row '1b. Bare run with our manifest vs bare run' ms auto_bare_themed auto_bare '-'
row '1c. Empty program with our imports and manifest vs bare run' ms auto_imports auto_bare '-'
row '2. Start-up to visible window with list filled, ms (vs one window + list box)' ms start_ours start_bare '<= 1.3'
row '2a. Start-up vs one window + list box with our manifest' ms start_ours start_bare_themed '-'
row "3. Start-up with $PROFILES profiles, ms (vs bare enumeration + LB_ADDSTRING, same folder)" ms many_ours many_bare '-'
printf '| 3. Extra time for %s profiles over none, ms (ours vs bare) | %s | %s | %s | <= 3 |\n' "$PROFILES" \
  "$many_extra" "$bare_extra" "$(ratio "$many_extra" "$bare_extra")"
row '4. Status log, us per line: last 500 (ours) vs first 500 (baseline) of 5,000' us_per_line status_last500 status_first500 '<= 1.5'
row '5. Peak working set of an interactive start, KB (vs one window + list box)' peak_ws_kb start_ours start_bare '<= 1.2'
row '5a. Peak working set vs one window + list box with our manifest' peak_ws_kb start_ours start_bare_themed '-'
printf '| 5. Executable size, bytes (as built / stripped) | %s / %s | - | - | < 1,572,864 |\n' "$exe_bytes" "$stripped_bytes"
echo
echo "Imported DLLs: $dlls"
# Where an automatic run's time goes: medians, in ms after the process was
# created, of the end of each step of the start (bench_phases, a copy of
# the program's entry).
if [ -f "$work/auto-ours/phases.txt" ]; then
  printf 'Automatic run, end of each step (median ms after the process was created):'
  for step in main initialize formManager form1 form2 run; do
    printf ' %s %s;' "$step" "$(grep '^ended:' "$work/auto-ours/phases.txt" |
      awk -v k="$step" '{for (i = 2; i < NF; i += 2) if ($i == k) print $(i + 1)}' | sort -g |
      awk '{v[NR] = $1} END {printf "%.0f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')"
  done
  echo
fi
echo "Raw samples: $samples"
