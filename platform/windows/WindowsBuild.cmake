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

# zd_windows_import_library(TARGET DLL KIND): an import library made by dlltool from
# platform/windows/<DLL name>.def, as the imported static library TARGET; KIND is -l for a plain
# import library, -y for a delay-import one.
function(zd_windows_import_library target dll kind)
  get_filename_component(base ${dll} NAME_WE)
  set(def ${zd_windows_dir}/${base}.def)
  set(lib ${CMAKE_BINARY_DIR}/platform/lib${target}.a)
  add_custom_command(
    OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/platform
    COMMAND ${CMAKE_DLLTOOL} -d ${def} ${kind} ${lib} -D ${dll}
    DEPENDS ${def}
    COMMENT "Making the import library of ${dll}"
    VERBATIM)
  add_custom_target(${target}_import DEPENDS ${lib})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${lib})
  add_dependencies(${target} ${target}_import)
endfunction()

# mingw ships libd3d10.a and libdxgi.a but no import library for d3d10_1.dll: one is made from
# a .def of the one entry point the system calls.
zd_windows_import_library(zd_d3d10_1 d3d10_1.dll -l)
# d3dx10_43.dll is not part of Windows (the DirectX end-user runtime installs it): it is imported
# delay-loaded, so a machine without it starts the program, which then says what is missing
# (MissingD3dx.cpp) instead of the loader refusing it without naming the file.
zd_windows_import_library(zd_d3dx10_43_delay d3dx10_43.dll -y)

add_library(zd_d3d10_headers INTERFACE)
target_include_directories(zd_d3d10_headers INTERFACE ${zd_windows_dir}/include)
target_link_libraries(zd_d3d10_headers INTERFACE zd_win32_headers zd_d3d10_1 d3d10 dxgi zd_d3dx10_43_delay dxguid)

# The HLSL compiler is the platform's D3DX10 here.
add_library(zd_d3dx10 INTERFACE)
target_link_libraries(zd_d3dx10 INTERFACE zd_d3d10_headers)

# The layer's lists of interface ids and device operations are macros only; the doubles, which
# implement the real interfaces here, read them from a folder of their own, so the layer's
# declarations beside them never stand in for the real headers.
set(zd_layer_lists ${CMAKE_BINARY_DIR}/platform/layer-lists)
foreach(list zd_interface_ids.h zd_d3d10_device_methods.h)
  configure_file(${PROJECT_SOURCE_DIR}/platform/d3d10/include/${list} ${zd_layer_lists}/${list} COPYONLY)
endforeach()
add_library(zd_com INTERFACE)
target_include_directories(zd_com INTERFACE ${PROJECT_SOURCE_DIR}/platform/com/include ${zd_windows_dir}/com
                                            ${zd_layer_lists})
# zd_com.h knows the real interfaces' ids and bases here (zd_platform_interfaces.h).
target_link_libraries(zd_com INTERFACE zd_d3d10_headers)

# ---- The scripted Windows layer, for the tests ----
# The layer's shared Win32 code and its scripted backend, compiled against the layer's own
# headers. A test program takes their objects whole, with an import slot for each function they
# define (ShadowImports.cmake), so the system's calls of the platform reach the double and the
# import libraries are never asked for those functions. The C and C++ runtime, linked statically,
# call a few of the same kernel32 functions and get the double's too (the tests' timings read the
# scripted clock), except the last error, which the runtime keeps around its thread storage: that
# stays the platform's, and the double uses it (last_error.cpp).
# zd_windows_scripted(TARGET): the program runs on the scripted Windows layer.
function(zd_windows_scripted target)
  target_link_libraries(${target} PRIVATE zd_win32_scripted)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:zd_win32_common> $<TARGET_OBJECTS:zd_win32_import_slots>)
endfunction()

add_subdirectory(platform/win32)
add_subdirectory(platform/testing)
string(REGEX REPLACE "nm$" "c++filt" zd_cxxfilt ${CMAKE_NM})
set(zd_win32_shadow_source ${CMAKE_BINARY_DIR}/platform/win32_import_slots.cpp)
add_custom_command(
  OUTPUT ${zd_win32_shadow_source}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${zd_win32_shadow_source} -DNM=${CMAKE_NM} -DCXXFILT=${zd_cxxfilt}
          "-DOBJECTS=$<TARGET_OBJECTS:zd_win32_common>;$<TARGET_OBJECTS:zd_win32_scripted>"
          "-DKEEP=GetLastError;SetLastError"
          -P ${zd_windows_dir}/ShadowImports.cmake
  DEPENDS $<TARGET_OBJECTS:zd_win32_common> $<TARGET_OBJECTS:zd_win32_scripted> ${zd_windows_dir}/ShadowImports.cmake
  COMMENT "Listing the scripted Windows layer's import slots"
  VERBATIM)
add_library(zd_win32_import_slots OBJECT ${zd_win32_shadow_source})

# ---- The system ----
# The tests' shared support.
add_subdirectory(tests/support)
foreach(folder ${ZANDORIA_SYSTEM_FOLDERS})
  add_subdirectory(${folder})
endforeach()

# The program, its icon and its data files, laid out as on Linux: run/Zandoria/zandoria.exe.
add_executable(zandoria WIN32 ${PROJECT_SOURCE_DIR}/demo/program/AppObject.cpp ${zd_windows_dir}/zandoria.rc
               ${zd_windows_dir}/MissingD3dx.cpp)
zandoria_warnings(zandoria)
set_source_files_properties(${zd_windows_dir}/zandoria.rc PROPERTIES
  OBJECT_DEPENDS "${zd_windows_dir}/zandoria.manifest;${zd_windows_dir}/zandoria.ico")
target_link_libraries(zandoria PRIVATE zd_demo zd_device zd_framework zd_renderer zd_gui zd_image zd_math)
set_target_properties(zandoria PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZANDORIA_RUN_DIR}/Zandoria)
# WinMain lives in zd_framework; the C runtime that calls it is linked after every library.
target_link_options(zandoria PRIVATE -Wl,--undefined=WinMain)
add_dependencies(zandoria zd_demo_data)

# bc4compress (demo/) asks for d3dx10_43.dll as zandoria.exe does: late, with a message naming
# the runtime when it is missing.
target_sources(bc4compress PRIVATE ${zd_windows_dir}/MissingD3dx.cpp)

# The tests that run only here, against the real platform (Wine's).
add_subdirectory(tests/windows)

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zd_windows_write_test_list)
