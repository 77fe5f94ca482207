# libsodium for Ed25519 signatures and SHA-256 digests: KelpieSodium, one name
# to link on both systems. Linux links Debian's libsodium-dev; Windows a
# static build of Debian's source of that same version (windows_deps/).
add_library(KelpieSodium INTERFACE)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_deps/libsodium.cmake)
  target_link_libraries(KelpieSodium INTERFACE KelpieWin::Sodium)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  target_link_libraries(KelpieSodium INTERFACE PkgConfig::SODIUM)
endif()
