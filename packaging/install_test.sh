#!/usr/bin/env bash
# packaging/install_test.sh BUILD: builds the Debian packages from BUILD, installs
# them on this machine as a line PC would, uses the installed programs from
# /usr/bin, and purges them again. Needs root, or sudo.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
  if ! sudo -n true 2>/dev/null; then
    echo "install test: skipped: installing packages needs root or sudo without a password"
    exit 0
  fi
fi
export DEBIAN_FRONTEND=noninteractive
WORK=$(mktemp -d)
PIDS=()
# The records the installed programs keep go here, not to a home folder.
export XDG_DATA_HOME="$WORK/data"

# Those of our packages dpkg has on the machine, installed or with their
# configuration left: apt refuses a purge that names one it does not know,
# and would then purge none of the others.
ours_present() {
  # dpkg-query fails when it knows one of them not at all; the others still count.
  { dpkg-query -W -f='${db:Status-Abbrev}|${Package}\n' kelpie kelpie-dev kelpie-sim python3-kelpie 2>/dev/null || true; } |
    awk -F'|' 'substr($1, 2, 1) != "n" { printf "%s ", $2 }'
}

purge() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  local present
  present=$(ours_present)
  [ -z "$present" ] || $sudo apt-get purge -y -qq $present >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap purge EXIT
step() { echo "install test: $*"; }

step "packages"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK" >/dev/null

step "lintian"
# No error and no warning; what Debian would ask and we do otherwise is
# overridden in the package, with the reason in README.md.
command -v lintian >/dev/null 2>&1 || { echo "install test: lintian is missing (./run installs it)" >&2; exit 1; }
for deb in "$WORK"/kelpie_*.deb "$WORK"/kelpie-dev_*.deb "$WORK"/kelpie-sim_*.deb "$WORK"/python3-kelpie_*.deb; do
  status=0
  found=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$found" >&2
    echo "install test: lintian finds fault with $(basename "$deb")" >&2
    exit 1
  fi
done
purge_first=$(ours_present)
[ -z "$purge_first" ] || $sudo apt-get purge -y -qq $purge_first >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "$WORK"/kelpie_*.deb "$WORK"/kelpie-dev_*.deb \
  "$WORK"/kelpie-sim_*.deb "$WORK"/python3-kelpie_*.deb >/dev/null

step "the private folder"
# Only libKelpie_DLL is in the system's library folder; the libraries only
# Kelpie uses are in its own folder, and every program still finds them.
libdir=$(dirname "$(dpkg -L kelpie | grep '/libKelpie_DLL\.so\.[0-9.]*$' | head -1)")
for lib in Kelpie_Platform Kelpie_UI Hopwire Spanlink; do
  [ -e "$libdir/kelpie/lib$lib.so.1" ] || { echo "install test: lib$lib is not in $libdir/kelpie" >&2; exit 1; }
  ! ls "$libdir"/lib$lib.so* >/dev/null 2>&1 || { echo "install test: lib$lib is in $libdir" >&2; exit 1; }
done
for binary in /usr/bin/kelpie /usr/bin/Kelpie_AP "$libdir"/libKelpie_DLL.so.1; do
  ! ldd "$binary" | grep -q 'not found' || { ldd "$binary" >&2; echo "install test: $binary misses a library" >&2; exit 1; }
done

step "hardening"
# Debian's hardening in what the packages carry, and no compiler notes.
for binary in /usr/bin/kelpie /usr/bin/kelpie-sim "$(dpkg -L kelpie | grep '/libKelpie_DLL\.so\.[0-9.]*$' | head -1)"; do
  sections=$(readelf -S --wide "$binary")
  symbols=$(readelf --dyn-syms --wide "$binary")
  case $sections in *" .comment "*) echo "install test: $binary keeps .comment" >&2; exit 1 ;; esac
  case $symbols in *__stack_chk_fail*) ;; *) echo "install test: $binary has no stack protector" >&2; exit 1 ;; esac
  case $symbols in *_chk*) ;; *) echo "install test: $binary calls no checked functions" >&2; exit 1 ;; esac
  readelf -d "$binary" | grep -q 'BIND_NOW' || { echo "install test: $binary is not bound at start" >&2; exit 1; }
done

step "kelpie parts"
/usr/bin/kelpie --version
/usr/bin/kelpie parts | grep -q '^RZ-510'
# Tab after "kelpie up" and after "kelpie update -p RZ-5".
complete_words() {
  bash -c 'source /usr/share/bash-completion/completions/kelpie
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kelpie; echo "${COMPREPLY[*]}"' _ "$@"
}
[ "$(complete_words kelpie up)" = "update" ]
[ "$(complete_words kelpie update -p RZ-5)" = "RZ-510" ]
[ "$(complete_words kelpie log --j)" = "--json" ]

step "an update through kelpie-sim"
head -c 6000 /dev/urandom >"$WORK/app.bin"
mkfifo "$WORK/port"
# Without XDG_RUNTIME_DIR the target announces itself under /tmp, and takes
# the folder with it when it ends (unless another target still uses it).
runtime="/tmp/kelpie-$(id -u)"
[ -e "$runtime" ] && runtime_was_there=1 || runtime_was_there=0
env -u XDG_RUNTIME_DIR /usr/bin/kelpie-sim --part RZ-310 >"$WORK/port" 2>/dev/null &
SIM=$!
PIDS+=($SIM)
read -r PORT <"$WORK/port"
/usr/bin/kelpie update --part RZ-310 --port "$PORT" --no-lock "$WORK/app.bin" 2>&1 | grep -q 'Update Target =>Pass'
/usr/bin/kelpie log | grep -q '^1 record$'
kill -TERM "$SIM"
wait "$SIM" || true
if [ "$runtime_was_there" -eq 0 ] && [ -e "$runtime" ]; then
  echo "install test: kelpie-sim left $runtime behind" >&2
  exit 1
fi

step "import kelpie"
# Debian's python3 finds the package and the package the installed library.
# As on a line PC, Python compiles what it imports (the purge below must clean that up).
parts=$(env -u PYTHONPATH -u KELPIE_LIBRARY -u PYTHONDONTWRITEBYTECODE /usr/bin/python3 -c 'import kelpie; print(kelpie.parts())')
case $parts in *"name='RZ-310'"*) ;; *) echo "install test: import kelpie says: $parts" >&2; exit 1 ;; esac
env -u PYTHONPATH -u KELPIE_LIBRARY /usr/bin/python3 -m kelpie | grep -q '^RZ-510'

step "a program built against kelpie-dev (pkg-config and CMake)"
gcc -o "$WORK/c_caller" "$SRC/tests/api/c_caller.c" $(pkg-config --cflags --libs kelpie)
"$WORK/c_caller" >/dev/null
cmake -S "$SRC/packaging/consumer" -B "$WORK/consumer" -DCALLER="$SRC/tests/api/c_caller.c" >/dev/null
cmake --build "$WORK/consumer" >/dev/null
"$WORK/consumer/c_caller" >/dev/null

step "Kelpie_AP starts and shows its window"
# Qt reports the window's backing store once the window is shown; the program
# must still be running then, and end on SIGTERM like any desktop program.
export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK"
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qpa.backingstore=true" /usr/bin/Kelpie_AP >"$WORK/ap.log" 2>&1 &
AP=$!
PIDS+=($AP)
for _ in $(seq 600); do
  grep -q 'qt.qpa.backingstore' "$WORK/ap.log" && break
  kill -0 "$AP" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q 'qt.qpa.backingstore' "$WORK/ap.log" || ! kill -0 "$AP" 2>/dev/null; then
  cat "$WORK/ap.log"
  echo "install test: Kelpie_AP did not show its window" >&2
  exit 1
fi
kill -TERM "$AP"
status=0
wait "$AP" || status=$?
[ "$status" -eq 143 ] || { cat "$WORK/ap.log"; echo "install test: Kelpie_AP ended with $status" >&2; exit 1; }
[ -d "$WORK/config/kelpie" ] || { echo "install test: no settings folder in XDG_CONFIG_HOME" >&2; exit 1; }

step "purged, nothing of Python's left behind"
# The import above compiled the package's modules as root.
[ -d /usr/lib/python3/dist-packages/kelpie/__pycache__ ] || { echo "install test: import kelpie compiled nothing" >&2; exit 1; }
$sudo apt-get purge -y -qq python3-kelpie >/dev/null
if [ -e /usr/lib/python3/dist-packages/kelpie ]; then
  find /usr/lib/python3/dist-packages/kelpie >&2
  echo "install test: purging python3-kelpie left the above behind" >&2
  exit 1
fi

step "passed"
