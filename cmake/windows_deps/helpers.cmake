# What every library the Windows build takes from Debian's sources shares:
# the version of the Linux package, the fetch through apt, the build once per
# version into a cache folder that a rebuild keeps. Included by each
# library's own file, so once per configure.
include_guard(GLOBAL)

set(KELPIE_DEPS_DIR ${CMAKE_BINARY_DIR}/deps CACHE PATH
    "Where the Windows build keeps the libraries it builds from Debian's sources, one folder per name and version")
set(KELPIE_DEPS_JOBS 2 CACHE STRING "Parallel jobs for building those libraries")

# The source package and version behind a Linux package, as dpkg knows it.
# `otherwise` says what else the one configuring may do when it is missing.
function(kelpie_debian_source package out_name out_version otherwise)
  execute_process(COMMAND dpkg-query -W -f=\${source:Package}\t\${source:Version} ${package}
                  OUTPUT_VARIABLE found RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT found MATCHES "^([^\t]+)\t(.+)$")
    message(FATAL_ERROR "The Windows build takes its libraries at the versions of the Linux packages, "
            "and ${package} is not installed: install it (./run does), ${otherwise}.")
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
# unless that folder is complete already; sets <name>_PREFIX to that folder.
#   kelpie_windows_dep(name source_package version builder
#                      NEEDED_FOR "what it serves" [OTHERWISE "another way out"]
#                      [ARGS builder arguments...])
# The builder script gets the source folder and the prefix first, then ARGS.
# The folder is named by the version only: a builder that changes how it
# builds wants the old folders removed.
function(kelpie_windows_dep name source_package version builder)
  cmake_parse_arguments(PARSE_ARGV 4 dep "" "NEEDED_FOR;OTHERWISE" "ARGS")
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
    "${dep_NEEDED_FOR} (Debian's archive over HTTP: deb.debian.org). Configure where it can be reached")
  if(dep_OTHERWISE)
    list(APPEND unreachable ", point -DKELPIE_DEPS_DIR at the deps folder of an earlier build, or ${dep_OTHERWISE}.")
  else()
    list(APPEND unreachable ", or point -DKELPIE_DEPS_DIR at the deps folder of an earlier build.")
  endif()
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
                   ${scripts}/${builder} ${source} ${prefix} ${dep_ARGS})
  # The source lists (work/apt) stay for the next library: one download of
  # them for all (fetch_debian_source.sh renews them when they are old).
  file(REMOVE_RECURSE ${work}/src ${work}/get ${work}/native)
  string(TIMESTAMP ended "%s")
  math(EXPR seconds "${ended} - ${started}")
  file(WRITE ${prefix}/complete "${source_package} ${built}, built in ${seconds} s\n")
  message(NOTICE "-- Built ${name} ${built} for Windows in ${seconds} s")
endfunction()
