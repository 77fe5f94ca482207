#!/usr/bin/env bash
# libsodium for Windows from Debian's source: the source package carries no
# configure script, so it is made with autoreconf, as Debian's own build
# does; then configured for the MinGW host as a static library and only
# src/libsodium built, without -g so that the library stays small.
# --enable-minimal keeps crypto_sign (Ed25519) and crypto_hash_sha256 and
# leaves out what nothing here calls (scrypt, the XChaCha20 boxes, Ed25519
# point arithmetic, ...): the headers then hide those, which Linux's full
# library has. To need one, drop the switch and the built folder.
# Usage: build_libsodium.sh SOURCE PREFIX HOST JOBS
set -euo pipefail
src=$1 prefix=$2 host=$3 jobs=${4:-2}
command -v autoreconf >/dev/null && command -v libtoolize >/dev/null || {
  echo "build_libsodium: autoreconf and libtoolize are missing (Debian's autoconf, automake and libtool; ./run installs them)" >&2
  exit 1
}
cd "$src"
autoreconf -fi >/dev/null
./configure --host="$host" --prefix="$prefix" --disable-shared --enable-static --enable-minimal \
  --disable-dependency-tracking CFLAGS=-O2 >/dev/null
make -C src/libsodium -j "$jobs" >/dev/null
make -C src/libsodium install >/dev/null
rm -f "$prefix/lib/libsodium.la"
