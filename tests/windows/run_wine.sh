#!/usr/bin/env bash
# The Wine stage of ./run test: cross-build the Windows binaries into
# build-win/, make a throwaway Wine prefix there, run the unit suites as .exe
# under Wine, then kelpie.exe end to end against the virtual targets of the
# Linux build (build/ must exist; it is reconfigured to build the Wine driver).
# The window suites (label gui) run on a virtual X display the stage starts
# and stops itself; nothing else sees a display. Needs no desktop.
# Usage: tests/windows/run_wine.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
JOBS=${1:-2}
WIN="$ROOT/build-win"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# The binaries the stage needs, the zip and the installer; with the production records,
# whose SQLite and libpq the first configure builds into build-win/deps/
# (kept from then on, per version).
cmake -S "$ROOT" -B "$WIN" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKELPIE_WITH_RECORDS=ON >/dev/null
cmake --build "$WIN" -j "$JOBS" --target kelpie Kelpie_AP windows_suites windows_gui_suites program_bench windows_zip windows_msi

# A prefix of our own, owned by whoever runs this (wine refuses another user's).
# No debugger and no menu builder: a program that crashes while the prefix is
# made, with nobody to see it, must end rather than wait for someone.
export WINEPREFIX="$WIN/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  rm -rf "$WINEPREFIX"
  timeout 300 "$WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
  timeout 60 "$WINESERVER" -w || "$WINESERVER" -k || true
fi
# COM links a stopped run may have left behind.
find "$WINEPREFIX/dosdevices" -maxdepth 1 -name 'com*' -type l -delete
# One server for each half of the stage, started here so that no test's
# process inherits its output pipes; stopped however the stage ends, with the
# virtual display.
XVFB_PID=
stop_all() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
}
trap stop_all EXIT
# The prefix's background services start with the first program and live as
# long as the server: started here, they hold none of ctest's pipes open.
start_server() {
  "$WINESERVER" -p >/dev/null 2>&1 </dev/null
  "$WINE" wineboot >/dev/null 2>&1 </dev/null
}

# The PostgreSQL server of the Windows suites: a Linux one of the stage's own,
# listening on 127.0.0.1 with a password (Wine's programs reach it over TCP).
# It stops when its input closes, however the stage ends.
cmake --build "$ROOT/build" -j "$JOBS" --target postgres_keeper
coproc KEEPER { exec "$ROOT/build/bin/postgres_keeper" 2>"$WIN/postgres_keeper.log"; }
read -r KELPIE_TEST_POSTGRES_URL KELPIE_TEST_POSTGRES_CONTROL <&"${KEEPER[0]}" || true
if [ -z "$KELPIE_TEST_POSTGRES_URL" ]; then
  echo "run_wine.sh: the PostgreSQL server for the Windows suites did not start:" >&2
  cat "$WIN/postgres_keeper.log" >&2
  exit 1
fi
start_server
(cd "$WIN" && KELPIE_TEST_POSTGRES_URL="$KELPIE_TEST_POSTGRES_URL" \
   KELPIE_TEST_POSTGRES_CONTROL="$KELPIE_TEST_POSTGRES_CONTROL" ctest --output-on-failure -j "$JOBS" -LE gui)
eval "exec ${KEEPER[1]}>&-"
wait "$KEEPER_PID" || true
"$WINESERVER" -k >/dev/null 2>&1 || true
"$WINESERVER" -w

# The window suites: a virtual display on a free number (Xvfb picks it and
# writes it to the file), for this half only. The prefix's desktop takes its
# display from the first program of the server, hence the second server.
rm -f "$WIN/xvfb.display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WIN/xvfb.display" >"$WIN/xvfb.log" 2>&1 </dev/null &
XVFB_PID=$!
for _ in $(seq 300); do
  [ -s "$WIN/xvfb.display" ] && break
  kill -0 "$XVFB_PID" 2>/dev/null || break
  sleep 0.1
done
[ -s "$WIN/xvfb.display" ] || { echo "run_wine: the virtual display did not start (see $WIN/xvfb.log)" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$WIN/xvfb.display")"
start_server
# No window manager: Wine draws the frames itself and never waits for one.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# The dialog font: Debian's Wine has no Tahoma of its own, so it is DejaVu
# Sans, with Chinese from the system's CJK font linked in as a Windows
# machine links its own.
"$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /d 'DejaVu Sans' /f >/dev/null 2>&1
"$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v 'DejaVu Sans' \
  /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
# The title bar: Wine draws it in its caption font (bold MS Shell Dlg), which
# finds no Chinese through those links, where Windows draws a Chinese title
# (the recipe named in the Chinese window) with a face of its own. The caption
# takes a face with both, at the same size and weight.
"$WINE" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v CaptionFont /t REG_BINARY /f \
  /d F5FFFFFF000000000000000000000000BC0200000000000000000022570065006E005100750061006E005900690020004D006900630072006F0020004800650069000000000000000000000000000000000000000000000000000000 \
  >/dev/null 2>&1
# A fresh server, so that every program of the suites starts with them.
"$WINESERVER" -k >/dev/null 2>&1 || true
"$WINESERVER" -w
start_server
# One at a time: windows of two programs on one display take the focus from
# each other, which the suites' focus and caret cases notice.
(cd "$WIN" && ctest --output-on-failure -L gui)
"$WINESERVER" -k >/dev/null 2>&1 || true
"$WINESERVER" -w
WINDOW_DISPLAY=$DISPLAY
unset DISPLAY

# The end-to-end cases: Linux suites that run kelpie.exe under Wine (no
# display), then the window's driver (on the virtual display, with a server
# of its own for the same reason as above).
cmake -S "$ROOT" -B "$ROOT/build" -DKELPIE_WINDOWS_BUILD_DIR="$WIN" >/dev/null
cmake --build "$ROOT/build" -j "$JOBS" --target wine_cli_tests wine_program_bench wine_window_tests
(cd "$ROOT/build" && ctest --output-on-failure -j "$JOBS" -L '^wine$')
"$WINESERVER" -k >/dev/null 2>&1 || true
"$WINESERVER" -w
(cd "$ROOT/build" && KELPIE_WINE_DISPLAY="$WINDOW_DISPLAY" ctest --output-on-failure -L '^wine_window$')
echo "run_wine: the window suites' screenshots are in $WIN/screenshots"
