# libsodium for the Windows build, cross-built from Debian's own source package
# of the version the Linux build links, so files signed and hashed on one
# system check on the other with the same code. Built once per version like
# SQLite and libpq (helpers.cmake), but for every Windows build, with or
# without records. Gives the imported target KelpieWin::Sodium (static).

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

# Looked up at every configure, like the records' libraries; set to build another version.
set(KELPIE_SODIUM_VERSION "" CACHE STRING "Debian version of libsodium for Windows; empty: that of libsodium-dev")
block()
  if(KELPIE_SODIUM_VERSION)
    set(sodium_source libsodium)
    set(sodium_version ${KELPIE_SODIUM_VERSION})
  else()
    kelpie_debian_source(libsodium-dev sodium_source sodium_version
                         "or name the version with -DKELPIE_SODIUM_VERSION=")
  endif()
  kelpie_windows_dep(libsodium ${sodium_source} ${sodium_version} build_libsodium.sh
                     NEEDED_FOR "signatures and digests"
                     ARGS ${KELPIE_MINGW_PREFIX} ${KELPIE_DEPS_JOBS})

  if(NOT TARGET KelpieWin::Sodium)
    add_library(KelpieWin::Sodium STATIC IMPORTED GLOBAL)
    # SODIUM_STATIC: without it the headers declare every function dllimport.
    # Its random bytes come from RtlGenRandom, in advapi32.
    set_target_properties(KelpieWin::Sodium PROPERTIES
      IMPORTED_LOCATION ${libsodium_PREFIX}/lib/libsodium.a
      INTERFACE_INCLUDE_DIRECTORIES ${libsodium_PREFIX}/include
      INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC=1
      INTERFACE_LINK_LIBRARIES advapi32)
  endif()
endblock()
