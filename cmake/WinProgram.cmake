# scv_add_win_program(NAME SOURCES src... [LIBS lib...] [CONSOLE])
#   Lands in <build>/bin.
#   A Windows program with its resource script(s) among SOURCES. Resource scripts are UTF-8
#   and declare `#pragma code_page(65001)`; windres turns their texts into the resource's
#   Unicode, which the ANSI functions hand back as GBK under code page 936.
function(scv_add_win_program name)
  cmake_parse_arguments(arg "CONSOLE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  if(NOT arg_CONSOLE)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # The shipped files (programs and Scrivel.dll) gather in one folder, as they are installed.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()
