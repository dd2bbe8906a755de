# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread),
# against the real Windows headers. Used by ./dev windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZD_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${ZD_MINGW_TRIPLE}-dlltool)

# Libraries and headers come from the mingw sysroot and from what ./dev windows builds into
# ZD_WINDOWS_DEPS (libjpeg-turbo, GoogleTest); never from the build machine's own folders.
set(CMAKE_FIND_ROOT_PATH /usr/${ZD_MINGW_TRIPLE} ${ZD_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
