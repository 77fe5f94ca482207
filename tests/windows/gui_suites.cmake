# The suites that open windows, built for Windows: the same sources as on
# Linux, driven through the layer's test driver, with a Windows entry.
set(KELPIE_WINDOWS_GUI_SUITES)
# The entry, compiled once for all of them.
add_library(GuiTestMain STATIC windows/gui_test_main.cpp)
target_include_directories(GuiTestMain PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(GuiTestMain PUBLIC gtest Kelpie_UI)
function(kelpie_add_windows_gui_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE TestSupport GuiTestMain ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/shared)
  target_compile_definitions(${name} PRIVATE KELPIE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  add_test(NAME windows.gui.${name} COMMAND ${name})
  set_tests_properties(windows.gui.${name} PROPERTIES TIMEOUT 300 LABELS gui)
  list(APPEND KELPIE_WINDOWS_GUI_SUITES ${name})
  set(KELPIE_WINDOWS_GUI_SUITES ${KELPIE_WINDOWS_GUI_SUITES} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/screenshots)

kelpie_add_windows_gui_test(ui_tests
  SOURCES ui/dialog_test.cpp ui/prompts_test.cpp ui/clipboard_test.cpp ui/ui_thread_test.cpp
          ui/custom_window_test.cpp
  LIBS Kelpie_UI)
kelpie_add_windows_gui_test(hexview_control_tests
  SOURCES hexview/hex_edit_keyboard_test.cpp hexview/hex_edit_mouse_test.cpp hexview/hex_edit_clipboard_test.cpp
          hexview/hex_edit_view_test.cpp
  LIBS KelpieHexView)
# The program's windows, but for the cases that need virtual targets on
# pseudo-terminals, the Linux settings folders or $HOME (the *_linux_test.cpp).
kelpie_add_windows_gui_test(window_tests
  SOURCES window/main_window_test.cpp window/select_area_test.cpp window/load_test.cpp windows/about_box_test.cpp
          windows/message_pane_font_test.cpp windows/language_menu_input_test.cpp windows/hex_edit_input_test.cpp
          window/recipe_window_test.cpp
  LIBS KelpieWindow)
target_include_directories(window_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/window)

# The window programming a virtual target end to end: a Linux suite runs this
# under Wine with the target's pseudo-terminal as a COM port (wine_window_test.cpp).
add_executable(window_update_driver windows/window_update_driver.cpp)
target_link_libraries(window_update_driver PRIVATE TestSupport KelpieWindow)
target_include_directories(window_update_driver PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/shared)

# The station view the same way (wine_station_test.cpp).
add_executable(station_driver windows/station_driver.cpp)
target_link_libraries(station_driver PRIVATE KelpieWindow)
target_include_directories(station_driver PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/shared ${CMAKE_CURRENT_SOURCE_DIR})

add_custom_target(windows_gui_suites DEPENDS ${KELPIE_WINDOWS_GUI_SUITES} window_update_driver station_driver)
