# Helpers every folder uses, so that warnings, libraries, tests and benchmarks are set up one way.

# Warnings are errors in our own targets.
function(zandoria_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# zandoria_library(NAME [OBJECT] SOURCES ... [PUBLIC_INCLUDE dir...] [PUBLIC_LIBS ...]
#                  [PRIVATE_LIBS ...])
# A static library, or with OBJECT an object library (sources shared by several test programs:
# their objects go into each program whole, so a definition nothing in the program names yet, such
# as showError or the application object, is still there).
# PUBLIC_LIBS are what the library's own headers need; PRIVATE_LIBS only its sources.
function(zandoria_library name)
  cmake_parse_arguments(ARG "OBJECT" "" "SOURCES;PUBLIC_INCLUDE;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  zandoria_warnings(${name})
  if(ARG_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE})
  endif()
  if(ARG_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  endif()
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# zandoria_platform(TARGET LIBS...): the platform implementation a program links, in the order
# the linker needs it (the Direct3D layer before the Windows layer it calls): zd_win32_sdl or
# zd_win32_scripted, and zd_d3d10_gl where the program makes a real device. The system libraries
# only declare that they call the platform; the framework's link interface names this property, so
# the implementation lands after every system library on the program's link line.
function(zandoria_platform target)
  set_property(TARGET ${target} PROPERTY ZANDORIA_PLATFORM ${ARGN})
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# The kinds of test; every test has exactly one, and `ctest -L KIND` runs them:
#   unit      no GPU and no window: code against the doubles, real shader compilation
#   gl        the real OpenGL layer, headless on llvmpipe
#   x11       the real layer under an X server of the test's own
#   desktop   the real program under a window manager or a Wayland compositor of the test's own
#   e2e       the real App or a built program, end to end
#   memcheck  under valgrind
set(ZANDORIA_TEST_KINDS unit gl x11 desktop e2e memcheck)

# zandoria_test_kind(CONTEXT KIND): stops the configure on a kind outside the vocabulary.
function(zandoria_test_kind context kind)
  if(NOT kind IN_LIST ZANDORIA_TEST_KINDS)
    list(JOIN ZANDORIA_TEST_KINDS ", " kinds)
    message(FATAL_ERROR "${context}: the test kind must be one of ${kinds}, not \"${kind}\"")
  endif()
endfunction()

# zandoria_test(NAME SOURCES ... [LIBS ...] [PLATFORM ...] LABEL KIND [NO_MAIN])
# One GoogleTest executable, its cases registered with CTest one by one, all of one kind.
# PLATFORM is the platform implementation it runs on (see zandoria_platform).
function(zandoria_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "LABEL" "SOURCES;LIBS;PLATFORM" ${ARGN})
  zandoria_test_kind("zandoria_test(${name})" "${ARG_LABEL}")
  add_executable(${name} ${ARG_SOURCES})
  zandoria_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(ARG_PLATFORM)
    zandoria_platform(${name} ${ARG_PLATFORM})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# zandoria_bench(NAME SOURCES ... [LIBS ...] [PLATFORM ...]): a program that prints figures; run by
# ./dev bench.
function(zandoria_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PLATFORM" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zandoria_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_PLATFORM)
    zandoria_platform(${name} ${ARG_PLATFORM})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZANDORIA_BENCHMARKS ${name})
endfunction()

# zandoria_fuzz(NAME SOURCES ... [LIBS ...]): a libFuzzer target, built only with ZANDORIA_FUZZ.
function(zandoria_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZANDORIA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
