#!/usr/bin/env bash
# The Wine stage of ./run test: cross-build the Windows binaries into
# build-win/, make a throwaway Wine prefix there, run the unit suites as .exe
# under Wine, then kelpie.exe end to end against the virtual targets of the
# Linux build (build/ must exist; it is reconfigured to build the Wine driver).
# Needs no display. Usage: tests/windows/run_wine.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
JOBS=${1:-2}
WIN="$ROOT/build-win"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# The binaries the stage needs, and the zip; with the production records,
# whose SQLite and libpq the first configure builds into build-win/deps/
# (kept from then on, per version).
cmake -S "$ROOT" -B "$WIN" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKELPIE_WITH_RECORDS=ON >/dev/null
cmake --build "$WIN" -j "$JOBS" --target kelpie windows_suites program_bench windows_zip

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
# One server for the whole stage, started here so that no test's process
# inherits its output pipes; stopped however the stage ends.
"$WINESERVER" -p >/dev/null 2>&1 </dev/null
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
# The prefix's background services start with the first program and live as
# long as the server: started here, they hold none of ctest's pipes open.
"$WINE" wineboot >/dev/null 2>&1 </dev/null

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
(cd "$WIN" && KELPIE_TEST_POSTGRES_URL="$KELPIE_TEST_POSTGRES_URL" \
   KELPIE_TEST_POSTGRES_CONTROL="$KELPIE_TEST_POSTGRES_CONTROL" ctest --output-on-failure -j "$JOBS")
eval "exec ${KEEPER[1]}>&-"
wait "$KEEPER_PID" || true

# The end-to-end cases: a Linux suite that runs kelpie.exe under Wine.
cmake -S "$ROOT" -B "$ROOT/build" -DKELPIE_WINDOWS_BUILD_DIR="$WIN" >/dev/null
cmake --build "$ROOT/build" -j "$JOBS" --target wine_cli_tests wine_program_bench
(cd "$ROOT/build" && ctest --output-on-failure -j "$JOBS" -L wine)
