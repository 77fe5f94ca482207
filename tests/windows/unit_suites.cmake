# The suites that run on Windows (under Wine on the build machine): everything
# that needs neither a pseudo-terminal nor the virtual target, which stay on
# Linux. The end-to-end cases drive kelpie.exe from Linux (wine_cli_test.cpp).

# GoogleTest from Debian's sources (package googletest), built with this toolchain.
set(KELPIE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KELPIE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_library(TestSupport STATIC support/win32/temp_folder.cpp support/win32/font_families.cpp)
target_include_directories(TestSupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

# One test per suite: listing the cases would run each program under Wine at build time.
function(kelpie_add_windows_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE TestSupport gtest_main ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/shared)
  add_test(NAME windows.${name} COMMAND ${name})
  set_tests_properties(windows.${name} PROPERTIES TIMEOUT 300)
  list(APPEND KELPIE_WINDOWS_SUITES ${name})
  set(KELPIE_WINDOWS_SUITES ${KELPIE_WINDOWS_SUITES} PARENT_SCOPE)
endfunction()

set(KELPIE_WINDOWS_SUITES)
kelpie_add_windows_test(catalogue_tests SOURCES catalogue/option_words_test.cpp LIBS KelpieCore)
kelpie_add_windows_test(platform_tests
  SOURCES platform/profile_test.cpp platform/utf_test.cpp windows/serial_port_win32_test.cpp
  LIBS Kelpie_Platform)
kelpie_add_windows_test(image_tests
  SOURCES image/intel_hex_test.cpp image/code_buffer_test.cpp image/load_rules_test.cpp image/cross_check_test.cpp
          image/elf_image_test.cpp
  LIBS KelpieImage)
target_compile_definitions(image_tests PRIVATE KELPIE_IMAGE_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/image/data")
# Left out on Windows until the command line and the tests' folders carry
# names as UTF-8 throughout: the test builds its non-ASCII name with narrow
# std::filesystem calls, which take the ANSI code page there.
set_tests_properties(windows.image_tests PROPERTIES
  ENVIRONMENT "GTEST_FILTER=-LoadSequence.TheFileNameLineIsUtf16OfTheUtf8Path")
# The production records where they are built: the SQLite store, serial
# numbers, the recorder and its spool, the yield report, the Windows places.
if(TARGET KelpieRecords)
  kelpie_add_windows_test(records_tests
    SOURCES records/sqlite_store_test.cpp records/serial_format_test.cpp records/recorder_test.cpp
            records/yield_report_test.cpp records/safe_text_test.cpp records/iso_time_test.cpp
            records/win32/data_folder.cpp records/win32/log_places_test.cpp records/win32/side_files_test.cpp
    LIBS KelpieRecords)
  target_include_directories(records_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/records)
  # The PostgreSQL store against the server the Linux side keeps for the stage
  # (tests/support/posix/postgres_keeper.cpp), named in KELPIE_TEST_POSTGRES_URL
  # and KELPIE_TEST_POSTGRES_CONTROL; reached over TCP with a password.
  # Skipped where none is given.
  kelpie_add_windows_test(postgres_store_tests
    SOURCES records/postgres_url_test.cpp records/postgres_store_test.cpp records/postgres_serial_test.cpp
            records/postgres_failures_test.cpp support/win32/postgres_server.cpp support/postgres_sql.cpp
    LIBS KelpieRecords ws2_32)
  target_include_directories(postgres_store_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/records)
endif()
# kelpie.exe's text in a real console (one the suite makes) and in a pipe.
# Wine's console needs a display: the suite runs with the window suites.
kelpie_add_windows_test(console_text_tests SOURCES windows/console_text_test.cpp LIBS KelpieCli)
set_tests_properties(windows.console_text_tests PROPERTIES LABELS gui)
kelpie_add_windows_test(texts_tests SOURCES texts/ui_text_test.cpp texts/result_text_test.cpp LIBS KelpieTexts)
# Setting.ini that is garbage or may not be written (where it lives is a Linux suite of its own).
kelpie_add_windows_test(settings_tests SOURCES settings/settings_file_test.cpp LIBS KelpieSettings)
# Where Setting.ini lives on Windows: beside a copy, in the user's folder when installed.
kelpie_add_windows_test(settings_place_tests SOURCES windows/settings_place_test.cpp LIBS KelpieSettings)
# The plain parts of the window layer and of the hex view, without a window.
kelpie_add_windows_test(ui_model_tests SOURCES ui/dialog_units_test.cpp LIBS Kelpie_UI)
kelpie_add_windows_test(hexview_model_tests
  SOURCES hexview/geometry_test.cpp hexview/text_test.cpp hexview/painter_test.cpp
  LIBS KelpieHexView)

# A C caller through the C interface and the import library alone.
add_executable(c_caller api/c_caller.c)
target_link_libraries(c_caller PRIVATE Kelpie_DLL)
add_test(NAME windows.api.c_caller COMMAND c_caller)

# What the Wine stage builds: the suites, the caller, kelpie.exe and the benchmark's half.
add_custom_target(windows_suites DEPENDS ${KELPIE_WINDOWS_SUITES} c_caller)

# The window layer on its Win32 backend, in real windows on Wine's display (the
# stage gives these suites a virtual X display of their own).
include(windows/gui_suites.cmake)
