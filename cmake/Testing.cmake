# Test helpers shared by every module.
#
#   scv_add_test(NAME SOURCES src... [LIBS lib...])
#       A GoogleTest executable registered with ctest (label "unit"); in the Windows
#       configurations ctest runs it under Wine (CMAKE_CROSSCOMPILING_EMULATOR). Test data
#       folders are passed through the environment variable SCV_SOURCE_DIR (the source tree)
#       and SCV_BINARY_DIR.
#
#   scv_add_fuzz_target(NAME SOURCES src... [LIBS lib...] CORPUS seed-folder)
#       A libFuzzer target (fuzz configuration only) and a ctest entry that runs it for
#       SCV_FUZZ_SECONDS seconds from its seed corpus under the sanitizers.

set(SCV_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs in the test command")

if(NOT FUZZ)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Built from Debian's googletest sources so that the same framework serves g++, the
  # sanitizer build and the mingw cross compiler.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(target gtest gtest_main gmock gmock_main)
    # Warnings are errors in our code only: at -O3 g++ finds false alarms in the framework.
    target_compile_options(${target} PRIVATE -Wno-error)
    # The framework's own sources hold characters that GBK lacks (the micro sign of <chrono>).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -fexec-charset=UTF-8)
    endif()
  endforeach()
endif()

function(scv_add_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  # The label picks the unit tests out of the GUI tests (the 32-bit Wine stage runs them).
  set_tests_properties(${name} PROPERTIES LABELS unit
    ENVIRONMENT "SCV_SOURCE_DIR=${PROJECT_SOURCE_DIR};SCV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

function(scv_add_fuzz_target name)
  cmake_parse_arguments(arg "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${work})
  # New inputs go to the work folder; the checked-in seeds are only read.
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${SCV_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10
                   -print_final_stats=1 ${work} ${arg_CORPUS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
