# nlohmann-json, header only: KelpieJson, one name to link on both systems.
# The Windows build takes Debian's headers alone, copied out of /usr/include
# so that nothing else of the build machine's headers reaches MinGW.
add_library(KelpieJson INTERFACE)
if(WIN32)
  set(json_headers /usr/include/nlohmann)
  if(NOT EXISTS ${json_headers}/json.hpp)
    message(FATAL_ERROR "The Windows build reads recipes with Debian's nlohmann-json3-dev, which is not installed "
                        "(./run installs it).")
  endif()
  file(COPY ${json_headers} DESTINATION ${CMAKE_BINARY_DIR}/deps/include)
  target_include_directories(KelpieJson SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/deps/include)
else()
  find_package(nlohmann_json 3 REQUIRED)
  target_link_libraries(KelpieJson INTERFACE nlohmann_json::nlohmann_json)
endif()
