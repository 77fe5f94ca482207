# SQLite and libpq for the Windows build, cross-built from Debian's own source
# packages of the versions the Linux build uses, so both builds keep the same
# records with the same code. Built once per version into a cache folder that
# a rebuild keeps; the configure step does it, so every way of configuring
# gets the same tree. Gives the imported targets KelpieWin::SQLite3 (static)
# and KelpieWin::PQ (libpq.dll, copied beside the programs).

set(KELPIE_DEPS_DIR ${CMAKE_BINARY_DIR}/deps CACHE PATH
    "Where the Windows build keeps SQLite and libpq, one folder per name and version")

# The source package and version behind a Linux package, as dpkg knows it.
function(kelpie_debian_source package out_name out_version)
  execute_process(COMMAND dpkg-query -W -f=\${source:Package}\t\${source:Version} ${package}
                  OUTPUT_VARIABLE found RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT found MATCHES "^([^\t]+)\t(.+)$")
    message(FATAL_ERROR "The Windows build takes SQLite and libpq at the versions of the Linux packages, "
            "and ${package} is not installed: install it (./run does), name the versions with "
            "-DKELPIE_SQLITE_VERSION= and -DKELPIE_LIBPQ_VERSION=, or configure with -DKELPIE_WITH_RECORDS=OFF.")
  endif()
  set(${out_name} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(${out_version} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

# Runs one step of a dependency's build; stops the configure with what it said.
function(kelpie_deps_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    message(FATAL_ERROR "${what}\n${err}")
  endif()
  set(step_output ${out} PARENT_SCOPE)
endfunction()

# Fetches and builds one dependency into <KELPIE_DEPS_DIR>/<name>-<version>
# unless that folder is complete already. The builder script gets the source
# folder and the prefix first, then `builder_args`.
function(kelpie_windows_dep name source_package version builder)
  set(prefix ${KELPIE_DEPS_DIR}/${name}-${version})
  set(${name}_PREFIX ${prefix} PARENT_SCOPE)
  if(EXISTS ${prefix}/complete)
    return()
  endif()
  set(scripts ${PROJECT_SOURCE_DIR}/cmake/windows_deps)
  set(work ${KELPIE_DEPS_DIR}/work)
  message(NOTICE "-- Building ${name} ${version} for Windows from Debian's ${source_package} source (once per version)")
  string(TIMESTAMP started "%s")
  file(REMOVE_RECURSE ${prefix})
  set(unreachable
    "Debian's source of ${source_package} ${version} cannot be reached, and the Windows build needs it for "
    "the production records (Debian's archive over HTTP: deb.debian.org). Configure where it can be reached, "
    "point -DKELPIE_DEPS_DIR at the deps folder of an earlier build, or configure with -DKELPIE_WITH_RECORDS=OFF.")
  string(JOIN "" unreachable ${unreachable})
  kelpie_deps_step("${unreachable}" ${scripts}/fetch_debian_source.sh ${source_package} ${version} ${work})
  string(STRIP "${step_output}" fetched)
  string(REGEX MATCH "^([^\t]+)\t(.+)$" fetched "${fetched}")
  set(source ${CMAKE_MATCH_1})
  set(built ${CMAKE_MATCH_2})
  if(NOT built STREQUAL version)
    message(NOTICE "-- Debian's archive has no source of ${source_package} ${version} yet; "
                   "building ${built}, the newest before it that it has")
  endif()
  kelpie_deps_step("${name} ${built} did not build for Windows:"
                   ${scripts}/${builder} ${source} ${prefix} ${ARGN})
  file(REMOVE_RECURSE ${work})
  string(TIMESTAMP ended "%s")
  math(EXPR seconds "${ended} - ${started}")
  file(WRITE ${prefix}/complete "${source_package} ${built}, built in ${seconds} s\n")
  message(NOTICE "-- Built ${name} ${built} for Windows in ${seconds} s")
endfunction()

# Looked up at every configure, so a Linux package brought up to date brings
# the Windows build along; set to build another version.
set(KELPIE_SQLITE_VERSION "" CACHE STRING "Debian version of sqlite3 for Windows; empty: that of libsqlite3-dev")
set(KELPIE_LIBPQ_VERSION "" CACHE STRING "Debian version of postgresql-N for Windows; empty: that of libpq-dev")
if(KELPIE_SQLITE_VERSION)
  set(sqlite_source sqlite3)
  set(sqlite_version ${KELPIE_SQLITE_VERSION})
else()
  kelpie_debian_source(libsqlite3-dev sqlite_source sqlite_version)
endif()
if(KELPIE_LIBPQ_VERSION)
  string(REGEX MATCH "^[0-9]+" libpq_major ${KELPIE_LIBPQ_VERSION})
  set(libpq_source postgresql-${libpq_major})
  set(libpq_version ${KELPIE_LIBPQ_VERSION})
else()
  kelpie_debian_source(libpq-dev libpq_source libpq_version)
endif()
set(KELPIE_DEPS_JOBS 2 CACHE STRING "Parallel jobs for building libpq")
kelpie_windows_dep(sqlite ${sqlite_source} ${sqlite_version} build_sqlite.sh ${CMAKE_C_COMPILER})
kelpie_windows_dep(libpq ${libpq_source} ${libpq_version} build_libpq.sh ${KELPIE_MINGW_PREFIX}
                   ${KELPIE_DEPS_JOBS})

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
