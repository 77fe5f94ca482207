# Man pages are installed compressed with gzip -9n (no name, no time stamp in
# the header), as Debian's policy has them, so the packages carry the same
# bytes from every build.
find_program(KELPIE_GZIP gzip REQUIRED)

function(kelpie_install_man_page page)
  cmake_parse_arguments(MAN "" "COMPONENT" "" ${ARGN})
  get_filename_component(name ${page} NAME)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${page})
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${gz}
                     COMMAND sh -c "'${KELPIE_GZIP}' -9n -c '${source}' > '${gz}'"
                     DEPENDS ${source} VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS ${gz})
  set(component)
  if(MAN_COMPONENT)
    set(component COMPONENT ${MAN_COMPONENT})
  endif()
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${component})
endfunction()
