#!/usr/bin/env bash
# The window on Linux and on Windows, side by side in one run: the hex view's
# paint times (16 MiB over 1 KiB, and one full repaint), the window program's
# start-up to its first painted window (Linux on Qt's offscreen platform and
# on a virtual X display, Windows under Wine on the same display), the
# station view (8 sockets against 1, and the UI thread's longest busy
# stretch, on both systems), and the size of the Windows zip. Asserts nothing.
#   bench/window/window_bench.sh [RUNS]     (after tests/windows/run_wine.sh)
# Needs build/ and build-win/ with these targets:
#   cmake --build build --target hexview_paint_timings window_startup_probe station_bench
#   cmake --build build-win --target hexview_paint_timings window_startup_probe station_timings windows_zip
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
RUNS=${1:-5}
LIN="$ROOT/build/bin"
WIN="$ROOT/build-win"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEPREFIX="$WIN/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d"

TMP=$(mktemp -d)
XVFB_PID=
finish() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$TMP"
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$TMP/display" >/dev/null 2>&1 </dev/null &
XVFB_PID=$!
for _ in $(seq 300); do [ -s "$TMP/display" ] && break; sleep 0.1; done
DISPLAY_X=":$(head -n1 "$TMP/display")"
DISPLAY="$DISPLAY_X" "$WINESERVER" -p >/dev/null 2>&1 </dev/null
DISPLAY="$DISPLAY_X" "$WINE" wineboot >/dev/null 2>&1 </dev/null

# Wall milliseconds of a command, min and median over RUNS runs.
timed() {
  local times=()
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 </dev/null || { echo "failed"; return; }
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%d ms / %d ms", a[1], a[int((NR+1)/2)]}'
}

echo "Hex view paint, microseconds (min / median):"
QT_QPA_PLATFORM=offscreen "$LIN/hexview_paint_timings" > "$TMP/linux.txt" 2>/dev/null
DISPLAY="$DISPLAY_X" "$WINE" "$WIN/bin/hexview_paint_timings.exe" > "$TMP/wine.txt" 2>/dev/null
printf '  %-22s %20s %20s\n' "" "Linux (Qt offscreen)" "Windows (Wine)"
for name in paint_1KiB paint_16MiB full_repaint_16MiB; do
  printf '  %-22s %20s %20s\n' "$name" \
    "$(awk -v n="$name" '$1 == n {printf "%s / %s", $2, $3}' "$TMP/linux.txt")" \
    "$(awk -v n="$name" '$1 == n {printf "%s / %s", $2, $3}' "$TMP/wine.txt")"
done
printf '  %-22s %20s %20s   (goal: at most 1.2)\n' "16 MiB / 1 KiB" \
  "$(awk '$1 == "ratio_16MiB_over_1KiB" {print $2}' "$TMP/linux.txt")" \
  "$(awk '$1 == "ratio_16MiB_over_1KiB" {print $2}' "$TMP/wine.txt")"

echo "Start-up to the first painted window (min / median of $RUNS):"
echo "  Linux, Qt offscreen:   $(QT_QPA_PLATFORM=offscreen timed "$LIN/window_startup_probe")"
echo "  Linux, Xvfb:           $(DISPLAY="$DISPLAY_X" QT_QPA_PLATFORM=xcb timed "$LIN/window_startup_probe")"
echo "  Windows, Wine on Xvfb: $(DISPLAY="$DISPLAY_X" timed "$WINE" "$WIN/bin/window_startup_probe.exe")"

echo "Station view, paced virtual targets (median of $RUNS):"
KELPIE_WINE_DISPLAY="$DISPLAY_X" "$LIN/station_bench" "$RUNS" | sed 's/^/  /'

ZIP=$(ls "$WIN"/kelpie-*-windows-x64.zip | head -n1)
echo "Windows zip: $(basename "$ZIP"), $(( $(stat -c %s "$ZIP") / 1024 )) KiB"
