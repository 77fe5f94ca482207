#!/usr/bin/env bash
# SQLite for Windows from Debian's source: the amalgamation made natively (it
# needs the build machine's compiler and tclsh), then compiled with MinGW-w64
# into a static library. Usage: build_sqlite.sh SOURCE PREFIX CROSS_CC
set -euo pipefail
src=$1 prefix=$2 cc=$3
build="$src/../native"
rm -rf "$build" && mkdir -p "$build" "$prefix/include" "$prefix/lib"
(cd "$build" && "$src/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
"$cc" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1 -DSQLITE_OMIT_LOAD_EXTENSION \
  -c "$build/sqlite3.c" -o "$build/sqlite3.o"
"${cc%gcc*}ar" rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
cp "$build/sqlite3.h" "$prefix/include/"
