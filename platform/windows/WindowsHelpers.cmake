# The test helper of cmake/Zandoria.cmake as the Windows build needs it: test programs are built
# and listed for ./dev windows, which runs each under Wine once (a Wine start per test case, as
# CTest's discovery would make, costs seconds). Benchmarks are not part of this build.

# zandoria_test(NAME SOURCES ... [LIBS ...] [LABEL KIND] [NO_MAIN]): as on Linux; programs of the
# kinds that need the OpenGL layer, an X server or valgrind are never defined here (their
# folders guard them on the layer's targets), and any that is gets built but not run.
function(zandoria_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "LABEL" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_LABEL AND ARG_LABELS)
    list(GET ARG_LABELS 0 ARG_LABEL)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  zandoria_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  if(NOT ARG_LABEL MATCHES "^(gl|x11|e2e|memcheck)$")
    set_property(GLOBAL APPEND PROPERTY ZANDORIA_WINDOWS_TESTS ${name})
  endif()
endfunction()

function(zandoria_bench name)
endfunction()

# windows-tests.txt: one test program per line, for ./dev windows.
function(zd_windows_write_test_list)
  get_property(tests GLOBAL PROPERTY ZANDORIA_WINDOWS_TESTS)
  string(REPLACE ";" "\n" text "${tests}")
  file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.txt "${text}\n")
endfunction()
