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
  # windres reports no dependencies: a resource script is rebuilt when a file it names changes.
  foreach(source IN LISTS arg_SOURCES)
    if(source MATCHES "\\.rc$")
      get_filename_component(script ${source} ABSOLUTE)
      get_filename_component(folder ${script} DIRECTORY)
      file(STRINGS ${script} lines REGEX "\"[^\"]+\\.(manifest|ico|bmp|cur|wav)\"")
      set(named "")
      foreach(line IN LISTS lines)
        string(REGEX MATCH "\"([^\"]+)\"" quoted "${line}")
        list(APPEND named ${folder}/${CMAKE_MATCH_1})
      endforeach()
      set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS "${named}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
    endif()
  endforeach()
  # The shipped files (programs and Scrivel.dll) gather in one folder, as they are installed.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()
