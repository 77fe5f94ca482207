#!/usr/bin/env bash
# libpq for Windows from Debian's postgresql source: configured for the MinGW
# host, then only the client library and what it needs (src/port, src/common)
# built. No TLS: Debian has no OpenSSL for MinGW, and building it from source
# would cost more than the whole test run may take.
# Usage: build_libpq.sh SOURCE PREFIX HOST JOBS
set -euo pipefail
src=$1 prefix=$2 host=$3 jobs=${4:-2}
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/bin"
cd "$src"
# The time zone data is the server's: naming the system's spares configure
# its search for zic, which is not on a normal user's PATH (/usr/sbin).
./configure --host="$host" --without-readline --without-zlib --without-icu --without-openssl --without-ldap \
  --without-gssapi --without-llvm --with-system-tzdata=/usr/share/zoneinfo >/dev/null
make -C src/interfaces/libpq -j "$jobs" >/dev/null
cp src/interfaces/libpq/libpq.dll "$prefix/bin/"
cp src/interfaces/libpq/libpq.a "$prefix/lib/libpq.dll.a"  # the import library
cp src/interfaces/libpq/libpq-fe.h src/include/postgres_ext.h src/include/pg_config_ext.h "$prefix/include/"
