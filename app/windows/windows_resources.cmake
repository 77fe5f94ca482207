# Kelpie_AP.exe on Windows: the GUI subsystem, and a resource script with the
# icon (an .ico of the PNG pictures, made at build time), the manifest (Common
# Controls 6, per-monitor DPI awareness) and the library's version.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_pngs)
foreach(size ${icon_sizes})
  list(APPEND icon_pngs ${PROJECT_SOURCE_DIR}/app/resources/icons/kelpie-${size}.png)
endforeach()
set(KELPIE_ICO ${CMAKE_BINARY_DIR}/generated/app/Kelpie_AP.ico)
add_custom_command(OUTPUT ${KELPIE_ICO}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/make_ico.py ${KELPIE_ICO} ${icon_pngs}
  DEPENDS ${icon_pngs} ${CMAKE_CURRENT_SOURCE_DIR}/windows/make_ico.py
  COMMENT "Making Kelpie_AP.ico")
add_custom_target(kelpie_ap_icon DEPENDS ${KELPIE_ICO})

set(KELPIE_MANIFEST_VERSION ${PROJECT_VERSION})
set(KELPIE_MANIFEST ${CMAKE_BINARY_DIR}/generated/app/Kelpie_AP.manifest)
configure_file(windows/Kelpie_AP.manifest ${KELPIE_MANIFEST} @ONLY)
string(REPLACE "." "," KELPIE_RC_VERSION ${PROJECT_VERSION})
set(rc ${CMAKE_BINARY_DIR}/generated/app/Kelpie_AP.rc)
configure_file(windows/Kelpie_AP.rc.in ${rc} @ONLY)
target_sources(Kelpie_AP PRIVATE ${rc})
set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${KELPIE_ICO};${KELPIE_MANIFEST}")
add_dependencies(Kelpie_AP kelpie_ap_icon)
set_target_properties(Kelpie_AP PROPERTIES WIN32_EXECUTABLE ON)
