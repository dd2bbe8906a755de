# The Windows build: the same system folders compiled by mingw-w64 against the real Windows, DXGI
# and Direct3D 10.1 headers, with only what that toolchain lacks supplied from this folder (a
# D3DX10 declaration header and the d3d10_1 import library). Included by the top-level
# CMakeLists.txt when it is configured with cmake/mingw-w64-x86_64.cmake; ./dev windows drives it.
# libjpeg-turbo and GoogleTest are built for mingw by ./dev windows into ZD_WINDOWS_DEPS.

if(NOT ZD_WINDOWS_DEPS)
  message(FATAL_ERROR "ZD_WINDOWS_DEPS (libjpeg and GoogleTest built for mingw) is not set: use ./dev windows")
endif()
set(zd_windows_dir ${PROJECT_SOURCE_DIR}/platform/windows)

include(${PROJECT_SOURCE_DIR}/cmake/Zandoria.cmake)
include(${zd_windows_dir}/WindowsHelpers.cmake)

# Every program carries its C++ runtime (libstdc++, libgcc, winpthread), so it runs on a bare
# Windows or Wine without the toolchain's DLLs beside it.
add_link_options(-static)

# ---- Dependencies built for mingw ----
find_package(Threads REQUIRED)
function(zd_windows_imported name library)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION ${ZD_WINDOWS_DEPS}/lib/${library}
    INTERFACE_INCLUDE_DIRECTORIES ${ZD_WINDOWS_DEPS}/include)
endfunction()
zd_windows_imported(JPEG::JPEG libjpeg.a)
zd_windows_imported(GTest::gtest libgtest.a)
zd_windows_imported(GTest::gtest_main libgtest_main.a)
set_property(TARGET GTest::gtest PROPERTY INTERFACE_LINK_LIBRARIES Threads::Threads)
set_property(TARGET GTest::gtest_main PROPERTY INTERFACE_LINK_LIBRARIES GTest::gtest)

# ---- The platform: the real headers and libraries ----
# windows.h's min and max macros would stand in for std::min and std::max.
add_library(zd_win32_headers INTERFACE)
target_compile_definitions(zd_win32_headers INTERFACE NOMINMAX)
target_link_libraries(zd_win32_headers INTERFACE user32 gdi32 advapi32 shell32 winmm)

# mingw ships libd3d10.a and libdxgi.a but no import library for d3d10_1.dll: one is made from
# a .def of the one entry point the system calls.
set(zd_d3d10_1_lib ${CMAKE_BINARY_DIR}/platform/libd3d10_1.a)
add_custom_command(
  OUTPUT ${zd_d3d10_1_lib}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/platform
  COMMAND ${CMAKE_DLLTOOL} -d ${zd_windows_dir}/d3d10_1.def -l ${zd_d3d10_1_lib} -D d3d10_1.dll
  DEPENDS ${zd_windows_dir}/d3d10_1.def
  COMMENT "Making the d3d10_1 import library"
  VERBATIM)
add_custom_target(zd_d3d10_1_import DEPENDS ${zd_d3d10_1_lib})
add_library(zd_d3d10_1 STATIC IMPORTED GLOBAL)
set_target_properties(zd_d3d10_1 PROPERTIES IMPORTED_LOCATION ${zd_d3d10_1_lib})
add_dependencies(zd_d3d10_1 zd_d3d10_1_import)

add_library(zd_d3d10_headers INTERFACE)
target_include_directories(zd_d3d10_headers INTERFACE ${zd_windows_dir}/include)
target_link_libraries(zd_d3d10_headers INTERFACE zd_win32_headers zd_d3d10_1 d3d10 dxgi d3dx10_43 dxguid)

# The HLSL compiler is the platform's D3DX10 here.
add_library(zd_d3dx10 INTERFACE)
target_link_libraries(zd_d3dx10 INTERFACE zd_d3d10_headers)

add_library(zd_com INTERFACE)
target_include_directories(zd_com INTERFACE ${PROJECT_SOURCE_DIR}/platform/com/include)
target_link_libraries(zd_com INTERFACE zd_win32_headers)

# ---- The system ----
# The tests' shared support; only the showError recorder serves the tests built here (the test
# application and the allocation counter stand on the Linux layer's doubles).
add_subdirectory(tests/support)
set_target_properties(zd_alloc_counter zd_test_app PROPERTIES EXCLUDE_FROM_ALL TRUE)
foreach(folder ${ZANDORIA_SYSTEM_FOLDERS})
  add_subdirectory(${folder})
endforeach()

# The program, its icon and its data files, laid out as on Linux: run/Zandoria/zandoria.exe.
add_executable(zandoria WIN32 ${PROJECT_SOURCE_DIR}/demo/program/AppObject.cpp ${zd_windows_dir}/zandoria.rc)
zandoria_warnings(zandoria)
target_link_libraries(zandoria PRIVATE zd_demo zd_device zd_framework zd_renderer zd_gui zd_image zd_math)
set_target_properties(zandoria PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZANDORIA_RUN_DIR}/Zandoria)
# WinMain lives in zd_framework; the C runtime that calls it is linked after every library.
target_link_options(zandoria PRIVATE -Wl,--undefined=WinMain)
add_dependencies(zandoria zd_demo_data)

# The tests that run only here, against the real platform (Wine's).
add_subdirectory(tests/windows)

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zd_windows_write_test_list)
