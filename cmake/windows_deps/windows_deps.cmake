# SQLite and libpq for the Windows build, cross-built from Debian's own source
# packages of the versions the Linux build uses, so both builds keep the same
# records with the same code. Built once per version into a cache folder that
# a rebuild keeps; the configure step does it, so every way of configuring
# gets the same tree. Gives the imported targets KelpieWin::SQLite3 (static)
# and KelpieWin::PQ (libpq.dll, copied beside the programs).

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

# Looked up at every configure, so a Linux package brought up to date brings
# the Windows build along; set to build another version.
set(KELPIE_SQLITE_VERSION "" CACHE STRING "Debian version of sqlite3 for Windows; empty: that of libsqlite3-dev")
set(KELPIE_LIBPQ_VERSION "" CACHE STRING "Debian version of postgresql-N for Windows; empty: that of libpq-dev")
set(versions_otherwise "name the versions with -DKELPIE_SQLITE_VERSION= and -DKELPIE_LIBPQ_VERSION=, \
or configure with -DKELPIE_WITH_RECORDS=OFF")
if(KELPIE_SQLITE_VERSION)
  set(sqlite_source sqlite3)
  set(sqlite_version ${KELPIE_SQLITE_VERSION})
else()
  kelpie_debian_source(libsqlite3-dev sqlite_source sqlite_version "${versions_otherwise}")
endif()
if(KELPIE_LIBPQ_VERSION)
  string(REGEX MATCH "^[0-9]+" libpq_major ${KELPIE_LIBPQ_VERSION})
  set(libpq_source postgresql-${libpq_major})
  set(libpq_version ${KELPIE_LIBPQ_VERSION})
else()
  kelpie_debian_source(libpq-dev libpq_source libpq_version "${versions_otherwise}")
endif()
set(records_otherwise "configure with -DKELPIE_WITH_RECORDS=OFF")
kelpie_windows_dep(sqlite ${sqlite_source} ${sqlite_version} build_sqlite.sh
                   NEEDED_FOR "the production records" OTHERWISE "${records_otherwise}"
                   ARGS ${CMAKE_C_COMPILER})
kelpie_windows_dep(libpq ${libpq_source} ${libpq_version} build_libpq.sh
                   NEEDED_FOR "the production records" OTHERWISE "${records_otherwise}"
                   ARGS ${KELPIE_MINGW_PREFIX} ${KELPIE_DEPS_JOBS})

if(NOT TARGET KelpieWin::SQLite3)
  add_library(KelpieWin::SQLite3 STATIC IMPORTED GLOBAL)
  set_target_properties(KelpieWin::SQLite3 PROPERTIES
    IMPORTED_LOCATION ${sqlite_PREFIX}/lib/libsqlite3.a
    INTERFACE_INCLUDE_DIRECTORIES ${sqlite_PREFIX}/include)
  add_library(KelpieWin::PQ SHARED IMPORTED GLOBAL)
  set_target_properties(KelpieWin::PQ PROPERTIES
    IMPORTED_LOCATION ${libpq_PREFIX}/bin/libpq.dll
    IMPORTED_IMPLIB ${libpq_PREFIX}/lib/libpq.dll.a
    INTERFACE_INCLUDE_DIRECTORIES ${libpq_PREFIX}/include)
endif()
# Beside the programs, where Windows (and Wine) look for it first.
file(COPY ${libpq_PREFIX}/bin/libpq.dll DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
