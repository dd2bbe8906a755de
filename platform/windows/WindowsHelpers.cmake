# The test helper of cmake/Zandoria.cmake as the Windows build needs it: test programs are built
# and listed for ./dev windows, which runs each under Wine once (a Wine start per test case, as
# CTest's discovery would make, costs seconds). Benchmarks are not part of this build.

# zandoria_test(NAME SOURCES ... [LIBS ...] [PLATFORM ...] LABEL KIND [NO_MAIN]): as on Linux,
# for the tests that need no part of the Linux layer but the scripted Windows layer, which runs
# here too (zd_windows_scripted), and for those on the recording device, which implements the real
# interfaces here. A test that runs on another platform implementation of ours (PLATFORM), or
# that needs the OpenGL layer, an X server or valgrind (its kind) is declared but never built
# here, so what its folder says of it further on (definitions, dependencies) still holds.
set(ZD_LINUX_LAYER_TARGETS zd_win32_sdl zd_d3d10_gl zd_d3dx10 zd_d3dx10_internal)
function(zandoria_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "LABEL" "SOURCES;LIBS;PLATFORM" ${ARGN})
  set(linux_only FALSE)
  set(scripted FALSE)
  if(ARG_LABEL MATCHES "^(gl|x11|e2e|memcheck)$")
    set(linux_only TRUE)
  endif()
  foreach(lib ${ARG_PLATFORM} ${ARG_LIBS})
    if(lib STREQUAL "zd_win32_scripted")
      set(scripted TRUE)
    elseif(lib IN_LIST ZD_LINUX_LAYER_TARGETS)
      set(linux_only TRUE)
    endif()
  endforeach()
  if(linux_only)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  zandoria_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  if(scripted)
    zd_windows_scripted(${name})
  endif()
  zandoria_module_internals(${name})
  set_property(GLOBAL APPEND PROPERTY ZANDORIA_WINDOWS_TESTS ${name})
endfunction()

# Benchmarks measure the Linux layer; declared, never built.
function(zandoria_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PLATFORM" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
endfunction()

# windows-tests.txt: one test program per line, for ./dev windows.
function(zd_windows_write_test_list)
  get_property(tests GLOBAL PROPERTY ZANDORIA_WINDOWS_TESTS)
  string(REPLACE ";" "\n" text "${tests}")
  file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.txt "${text}\n")
endfunction()
