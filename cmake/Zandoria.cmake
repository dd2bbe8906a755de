# Helpers every folder uses, so that warnings, libraries, tests and benchmarks are set up one way.

# The system's folders from the bottom up, each building on those before it: the one list both
# builds (this one and platform/windows/WindowsBuild.cmake) add.
set(ZANDORIA_SYSTEM_FOLDERS error math image renderer gui framework device demo)

# Warnings are errors in our own targets.
function(zandoria_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Module boundaries. A system library names the headers it exports (EXPORTS, relative to its
# folder); nothing else of its folder is visible to the libraries and programs that link it.
# At configure time the build tree gets, for each library,
#   modules/<lib>/public/<folder>/<header>  a link to each exported header only, and
#   modules/<lib>/private/<folder>          a link to the library's whole source folder,
# where <folder> is the library's folder relative to the project root, so every include keeps its
# project spelling ("image/Image.h"). The library compiles with both; what links it sees only the
# public one, so an include of another module's internal header ("image/ImageIO.h" outside
# image/) fails to compile. The tests, benchmarks, tools and fuzz targets that a library's own
# CMakeLists (or one below it) defines see its private folder too (zandoria_module_internals).
define_property(DIRECTORY PROPERTY ZANDORIA_MODULE_PRIVATE INHERITED
  BRIEF_DOCS "Private include folders of the libraries defined in this folder and above it")

function(zandoria_module_folders name exports)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/modules/${name})
  # Made afresh at every configure (a changed EXPORTS list reconfigures, as any CMakeLists change
  # does), so a header taken out of the list is no longer reachable.
  file(REMOVE_RECURSE ${root})
  foreach(header ${exports})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "zandoria_library(${name}): the exported header ${header} does not exist")
    endif()
    get_filename_component(dir ${root}/public/${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/public/${folder}/${header} SYMBOLIC)
  endforeach()
  get_filename_component(dir ${root}/private/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${dir} ${root}/public)
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/private/${folder} SYMBOLIC)
  get_property(privates DIRECTORY PROPERTY ZANDORIA_MODULE_PRIVATE)
  list(APPEND privates ${root}/private)
  list(REMOVE_DUPLICATES privates)
  set_property(DIRECTORY PROPERTY ZANDORIA_MODULE_PRIVATE ${privates})
  set(zd_module_public ${root}/public PARENT_SCOPE)
  set(zd_module_private ${root}/private PARENT_SCOPE)
endfunction()

# zandoria_module_internals(TARGET): the target sees the internals of the libraries defined in
# its folder and the folders above it (a module's own tests, benchmarks, tools, fuzz targets).
function(zandoria_module_internals target)
  get_property(privates DIRECTORY PROPERTY ZANDORIA_MODULE_PRIVATE)
  if(privates)
    target_include_directories(${target} BEFORE PRIVATE ${privates})
  endif()
endfunction()

# zandoria_library(NAME [OBJECT] SOURCES ... [EXPORTS header...] [PUBLIC_INCLUDE dir...]
#                  [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library, or with OBJECT an object library (sources shared by several test programs:
# their objects go into each program whole, so a definition nothing in the program names yet, such
# as the application object, is still there).
# EXPORTS makes it a module of the system: the headers, relative to the library's folder, that
# other code may include (see above); its CMakeLists call is the one place that says what the
# module offers. PUBLIC_INCLUDE is for the platform layer's libraries, whose public headers have
# include folders of their own; the project root is never one.
# PUBLIC_LIBS are what the library's own headers need; PRIVATE_LIBS only its sources.
function(zandoria_library name)
  cmake_parse_arguments(ARG "OBJECT" "" "SOURCES;EXPORTS;PUBLIC_INCLUDE;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  zandoria_warnings(${name})
  if(ARG_EXPORTS OR "EXPORTS" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
    zandoria_module_folders(${name} "${ARG_EXPORTS}")
    target_include_directories(${name} BEFORE PRIVATE ${zd_module_private})
    target_include_directories(${name} PUBLIC ${zd_module_public})
  endif()
  if(ARG_PUBLIC_INCLUDE)
    if(PROJECT_SOURCE_DIR IN_LIST ARG_PUBLIC_INCLUDE)
      message(FATAL_ERROR "zandoria_library(${name}): the project root would expose every module's "
                          "internals; name the exported headers with EXPORTS")
    endif()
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
  zandoria_module_internals(${name})
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(ARG_PLATFORM)
    zandoria_platform(${name} ${ARG_PLATFORM})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# zandoria_machine_lacks(NAME KIND WHAT): in place of tests that cannot be registered because the
# machine lacks WHAT (an X server, valgrind, a tool). Run by a person it is skipped; under
# ./dev test (ZANDORIA_REQUIRE_ALL=1) it fails saying what is missing.
function(zandoria_machine_lacks name kind what)
  zandoria_test_kind("zandoria_machine_lacks(${name})" "${kind}")
  add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/machine_lacks.sh "${what}")
  set_tests_properties(${name} PROPERTIES LABELS ${kind} SKIP_RETURN_CODE 77)
endfunction()

# zandoria_bench(NAME SOURCES ... [LIBS ...] [PLATFORM ...]): a program that prints figures; run by
# ./dev bench.
function(zandoria_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PLATFORM" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zandoria_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  zandoria_module_internals(${name})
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
  zandoria_module_internals(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
