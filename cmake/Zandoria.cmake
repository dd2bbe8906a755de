# Helpers every folder uses, so that warnings, tests and benchmarks are set up one way.

# Warnings are errors in our own targets.
function(zandoria_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# zandoria_library(NAME SOURCES ... [PUBLIC_INCLUDE dir...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# PUBLIC_LIBS are what the library's own headers need; PRIVATE_LIBS only its sources.
# (LIBS is the old spelling of PUBLIC_LIBS.)
function(zandoria_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_INCLUDE;LIBS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  zandoria_warnings(${name})
  if(ARG_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE})
  endif()
  if(ARG_LIBS OR ARG_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} ${ARG_PUBLIC_LIBS})
  endif()
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# zandoria_test(NAME SOURCES ... [LIBS ...] LABEL KIND [NO_MAIN])
# One GoogleTest executable, its cases registered with CTest one by one, all of one kind:
#   unit      no GPU and no window: code against the doubles
#   gl        the real OpenGL layer, headless on llvmpipe
#   x11       the real layer under an X server of the test's own
#   e2e       the real App or a built program, end to end
#   memcheck  under valgrind
# (LABELS is the old spelling; only its first value counts.)
function(zandoria_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "LABEL" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ARG_LABEL)
    if(NOT ARG_LABEL MATCHES "^(unit|gl|x11|e2e|memcheck)$")
      message(FATAL_ERROR "zandoria_test(${name}): LABEL must be one of unit, gl, x11, e2e, memcheck")
    endif()
  elseif(ARG_LABELS)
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
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# zandoria_bench(NAME SOURCES ... [LIBS ...]): a program that prints figures; run by ./dev bench.
function(zandoria_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zandoria_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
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
