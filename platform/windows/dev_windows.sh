#!/usr/bin/env bash
# ./dev windows: cross-builds the system for 64-bit Windows with mingw-w64 against the real
# headers, then runs the test programs that need no GPU under Wine, headless (Xvfb, a Wine prefix
# made offline in the build folder). Everything comes from Debian: the toolchain and Wine from
# apt, libjpeg-turbo from Debian's source package (cached outside the build folder), GoogleTest
# from /usr/src/googletest. Also makes the package for Windows users,
# build-windows/zandoria-windows-x64.zip, and checks it unpacked under Wine.
# Ends with "windows: built=N tests_passed=M tests_failed=F"; exits non-zero when anything failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZANDORIA_WINDOWS_BUILD_DIR:-$root/build-windows}
deps=$build/deps
toolchain=$root/cmake/mingw-w64-x86_64.cmake
# Parallel jobs: every processor unless ZANDORIA_JOBS says otherwise (a shared machine), as ./dev.
jobs=${ZANDORIA_JOBS:-$(nproc)}

install_packages() {
  local missing=()
  for p in $(grep -v -E '^\s*(#|$)' "$root/platform/windows/packages.txt"); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "windows: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# libjpeg-turbo from Debian's source package, of the very version the machine's own JPEG library
# is (so the Windows build decodes as the Linux build does). The source is kept in a cache folder
# outside the build folder, so a new build folder builds it again without the network. apt reads
# source lists of its own here (the machine's entries as deb-src: its mirror, updates and
# security), so the machine's apt configuration is left as it is.
cache=${ZANDORIA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zandoria}
fetch_libjpeg_source() {
  local version=$1 into=$2 apt=$build/src/apt
  rm -rf "$apt" && mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  : >"$apt/sources.list"
  [ -f /etc/apt/sources.list ] && sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb /deb-src /p' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  local opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1
              -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update -qq
  local download=$into.partial
  rm -rf "$download" && mkdir -p "$download"
  (cd "$download" && apt-get "${opts[@]}" source --download-only -qq "libjpeg-turbo=$version")
  ls "$download"/libjpeg-turbo_*.orig.tar.gz >/dev/null
  mv "$download" "$into"
}

build_libjpeg() {
  # (A build folder from before the licences were kept builds it again.)
  [ -f "$deps/lib/libjpeg.a" ] && [ -f "$deps/licenses/libjpeg-turbo/LICENSE.md" ] && return 0
  local version
  version=$(dpkg-query -W -f='${Version}' libjpeg62-turbo 2>/dev/null) || {
    echo "windows: libjpeg62-turbo is not installed: its version is the one built for Windows" >&2; exit 1; }
  local source_cache=$cache/libjpeg-turbo-${version//:/_}
  [ -d "$source_cache" ] || fetch_libjpeg_source "$version" "$source_cache"
  local work=$build/src/libjpeg
  rm -rf "$work" && mkdir -p "$work"
  local orig
  orig=$(ls "$source_cache"/libjpeg-turbo_*.orig.tar.gz | head -n 1)
  tar -xzf "$orig" -C "$work"
  local src
  src=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
  # No SIMD: its assembler sources need nasm, and the decoder is fast enough without for tests.
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DCMAKE_INSTALL_PREFIX="$deps" -Wno-dev >/dev/null
  cmake --build "$work/build" --target jpeg-static --parallel "$jobs" >/dev/null
  mkdir -p "$deps/lib" "$deps/include" "$deps/licenses/libjpeg-turbo"
  cp "$src"/jpeglib.h "$src"/jerror.h "$src"/jmorecfg.h "$work/build/jconfig.h" "$deps/include/"
  cp "$work/build/libjpeg.a" "$deps/lib/libjpeg.a"
  # What the package must carry with the library linked into its programs.
  cp "$src"/LICENSE.md "$src"/README.ijg "$deps/licenses/libjpeg-turbo/"
}

build_gtest() {
  [ -f "$deps/lib/libgtest_main.a" ] && return 0
  local work=$build/src/googletest
  cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=OFF >/dev/null
  cmake --build "$work" --parallel "$jobs" >/dev/null
  mkdir -p "$deps/lib" "$deps/include"
  cp -r /usr/src/googletest/googletest/include/gtest "$deps/include/"
  cp "$work"/lib/libgtest.a "$work"/lib/libgtest_main.a "$deps/lib/"
}

# The interface font, made as the Linux build makes it: fontgen is a tool of the build machine,
# so it is compiled here with the machine's own compiler, outside the cross build.
build_font() {
  local fonts=$build/run/Textures/Fonts
  [ -f "$fonts/Future.dds" ] && [ "$fonts/Future.dds" -nt "$root/tools/fontgen/GlyphAtlas.cpp" ] && return 0
  mkdir -p "$build/host" "$fonts"
  c++ -std=c++20 -O2 "$root"/tools/fontgen/main.cpp "$root"/tools/fontgen/GlyphAtlas.cpp \
      "$root"/tools/fontgen/FontFiles.cpp $(pkg-config --cflags --libs freetype2) -o "$build/host/fontgen"
  "$build/host/fontgen" /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$fonts/Future.font" "$fonts/Future.dds"
}

build_system() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZD_WINDOWS_DEPS="$deps" >/dev/null
  cmake --build "$build" --parallel "$jobs"
}

# The package a Windows user downloads: build-windows/zandoria-windows-x64.zip, one folder holding
# the program with its data files and the interface font in their relative places
# (Zandoria\zandoria.exe, ..\Textures\Fonts\Future.*), the tools beside the program (so that
# bc4compress finds its default shader), a README for Windows users and the licences of what the
# programs bundle. The programs link their C and C++ runtime statically: checked here, so a
# change that makes them import a toolchain DLL cannot ship a zip that does not start.
package_name=zandoria-windows-x64
make_package() {
  local stage=$build/package top=$build/package/$package_name
  rm -rf "$stage" && mkdir -p "$top/Zandoria" "$top/Textures/Fonts" "$top/licenses"
  local exe dll
  for exe in "$build/run/Zandoria/zandoria.exe" "$build/bin/imagetool.exe" "$build/bin/bc4compress.exe" \
             "$build/bin/bc4-quality.exe"; do
    # What a stock Windows has, and d3dx10_43.dll, which is delay-loaded and named in the README.
    for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p'); do
      case "${dll,,}" in
        kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|winmm.dll|msvcrt.dll|d3d10.dll|d3d10_1.dll|dxgi.dll) ;;
        *) echo "windows: $(basename "$exe") imports $dll, which a stock Windows does not have" >&2; exit 1 ;;
      esac
    done
    # Without the debug information, which the build keeps for its own debugging.
    x86_64-w64-mingw32-strip --strip-debug -o "$top/Zandoria/$(basename "$exe")" "$exe"
  done
  cp "$build/run/Zandoria/compress.shd" "$build/run/Zandoria/viewTex.shd" "$build/run/Zandoria/Image.jpg" "$top/Zandoria/"
  cp "$build/run/Textures/Fonts/Future.font" "$build/run/Textures/Fonts/Future.dds" "$top/Textures/Fonts/"
  # Text files with Windows line ends, for Notepad.
  sed 's/$/\r/' "$root/platform/windows/README-Windows.txt" >"$top/README.txt"
  cp -r "$deps/licenses/libjpeg-turbo" "$top/licenses/"
  mkdir -p "$top/licenses/DejaVu" "$top/licenses/mingw-w64" "$top/licenses/gcc"
  cp /usr/share/doc/fonts-dejavu-core/copyright "$top/licenses/DejaVu/copyright.txt"
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$top/licenses/mingw-w64/copyright.txt"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$top/licenses/gcc/copyright.txt"
  rm -f "$build/$package_name.zip"
  (cd "$stage" && cmake -E tar cf "$build/$package_name.zip" --format=zip "$package_name")
  echo "windows: package $build/$package_name.zip"
}

# The package as a user meets it: unpacked into a folder whose path has a space, the program
# started from another working folder shows its window (it changes to its own folder and finds
# its data files and font). Under Wine it then stops at Wine's shader compiler, which cannot
# compile compress.shd, with an error box: the window is what is checked, and the program is
# ended with the prefix's wineserver.
check_package() {
  local unpacked="$build/wine/unpacked package"
  rm -rf "$unpacked" && mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$build/$package_name.zip")
  local exe="$unpacked/$package_name/Zandoria/zandoria.exe" log=$build/wine/package-run.log
  (cd "$build/wine/home" && wine "$exe" >"$log" 2>&1 </dev/null &)
  local tries=0 title=
  while [ "$tries" -lt 120 ]; do
    title=$(xwininfo -root -tree 2>/dev/null | grep -o '"Zandoria ([0-9]*x[0-9]*)"' | head -n 1) || true
    [ -n "$title" ] && break
    tries=$((tries + 1)); sleep 0.5
  done
  WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$wine_prefix wineserver -w 2>/dev/null || true
  if [ -z "$title" ]; then
    echo "windows: the unpacked zandoria.exe showed no window (see $log)" >&2
    package_ok=0
    return 0
  fi
  echo "windows: the unpacked package started from another folder and showed $title"
  # Without d3dx10_43.dll (Wine's own turned off, as on a Windows without the runtime) a program
  # still starts and names the missing file.
  local tool_log=$build/wine/package-no-d3dx.log
  (cd "$build/wine/home" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;d3dx10_43=" \
     wine "$unpacked/$package_name/Zandoria/bc4compress.exe" "$unpacked/$package_name/Zandoria/Image.jpg" \
     out.dds >"$tool_log" 2>&1 </dev/null) || true
  if ! grep -q 'd3dx10_43.dll is missing' "$tool_log"; then
    echo "windows: without d3dx10_43.dll bc4compress.exe did not say so (see $tool_log)" >&2
    package_ok=0
    return 0
  fi
  echo "windows: without d3dx10_43.dll the unpacked bc4compress.exe says which file is missing"
  package_ok=1
}

# A virtual X server for Wine's windows and its Direct3D on OpenGL; it picks its own display.
start_xvfb() {
  local fd_file=$build/wine/display
  rm -f "$fd_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" 2>"$build/wine/xvfb.log" &
  xvfb_pid=$!
  local tries=0
  until [ -s "$fd_file" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null && [ "$tries" -lt 100 ] || { echo "windows: Xvfb did not start" >&2; exit 1; }
    tries=$((tries + 1)); sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$fd_file")"
}

# Wine's environment: a prefix of our own, no downloads of Mono or Gecko, its debug output off,
# and everything it prints into files (through pipes a call can stall for seconds).
wine_env() {
  mkdir -p "$build/wine/home"
  export WINEPREFIX=$build/wine/prefix WINEARCH=win64 WINEDEBUG=-all
  wine_prefix=$WINEPREFIX
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export HOME=$build/wine/home
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$build/wine/wineboot.log" 2>&1 </dev/null
    wineserver -w
  fi
}

# Runs every listed test program once under Wine; counts cases from GoogleTest's summary lines.
run_tests() {
  local results=$build/wine/results
  rm -rf "$results" && mkdir -p "$results"
  passed=0 failed=0
  while read -r name; do
    [ -n "$name" ] || continue
    local exe=$build/tests/$name.exe out=$results/$name.out
    local status=0
    (cd "$build/tests" && timeout 300 wine "$exe" >"$out" 2>"$results/$name.err" </dev/null) || status=$?
    # Wine's own client may lose its server connection at start-up (seen once in many runs, with
    # nothing of the test run): that is Wine's, not the test's, and the program is run again once.
    if [ "$status" -ne 0 ] && [ ! -s "$out" ] && grep -q 'wine client error' "$results/$name.err"; then
      status=0
      (cd "$build/tests" && timeout 300 wine "$exe" >"$out" 2>"$results/$name.err" </dev/null) || status=$?
    fi
    local ok bad
    ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$out" | tail -n 1)
    bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$out" | tail -n 1)
    ok=${ok:-0} bad=${bad:-0}
    if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then
      bad=1  # ended without a verdict: a crash or a timeout
    fi
    passed=$((passed + ok)) failed=$((failed + bad))
    printf 'windows: %-28s passed=%s failed=%s%s\n' "$name" "$ok" "$bad" \
      "$([ "$status" -ne 0 ] && echo " (exit $status, see $out)")"
    [ "$bad" -eq 0 ] || sed -n '/^\[  FAILED  \]/p' "$out" | sort -u | head -n 20
  done <"$build/windows-tests.txt"
}

install_packages
build_libjpeg
build_gtest
build_system
build_font
# The program carries the icon its window class names (resource 101), its application manifest
# (resource 1 of type 24) and its version information.
resources=$(x86_64-w64-mingw32-windres -i "$build/run/Zandoria/zandoria.exe" -O rc)
for wanted in '101 14 :icon resource 101' '1 24 :application manifest' '1 VERSIONINFO:version resource'; do
  if ! grep -q "^${wanted%%:*}" <<<"$resources"; then
    echo "windows: zandoria.exe has no ${wanted#*:}" >&2
    exit 1
  fi
done
make_package
# The programs: zandoria.exe, the tools and the test programs.
built=$(find "$build/run" "$build/bin" "$build/tests" -name '*.exe' 2>/dev/null | wc -l)
mkdir -p "$build/wine"
# At exit only what this script started ends: its Xvfb by its PID, and the wineserver of its own
# prefix, named explicitly (a bare wineserver -k would end the caller's, of the caller's prefix).
xvfb_pid= wine_prefix=
end_started() {
  if [ -n "$wine_prefix" ]; then WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap end_started EXIT
start_xvfb
wine_env
check_package
run_tests
end_started
wine_prefix= xvfb_pid=
echo "windows: $passed passed, $failed failed"
echo "windows: built=$built tests_passed=$passed tests_failed=$failed"
# A run in which no test passed ran nothing worth the name.
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ] && [ "$package_ok" -eq 1 ]
