#!/usr/bin/env bash
# ./dev windows: cross-builds the system for 64-bit Windows with mingw-w64 against the real
# headers, then runs the test programs that need no GPU under Wine, headless (Xvfb, a Wine prefix
# made offline in the build folder). Everything comes from Debian: the toolchain and Wine from
# apt, libjpeg-turbo from Debian's source package, GoogleTest from /usr/src/googletest.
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

# libjpeg-turbo from Debian's source package. apt reads a source list of its own here (in the
# build folder), so the machine's apt configuration is left as it is.
build_libjpeg() {
  [ -f "$deps/lib/libjpeg.a" ] && return 0
  local work=$build/src/libjpeg apt=$build/src/apt
  rm -rf "$work" && mkdir -p "$work" "$apt/lists/partial" "$apt/cache/archives/partial"
  # The release this machine runs, from the mirror its own apt uses.
  local suite mirror
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  [ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\(http[^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  cat >"$apt/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main
EOF
  local opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1
              -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update -qq
  (cd "$work" && apt-get "${opts[@]}" source --download-only -qq libjpeg-turbo)
  local orig
  orig=$(ls "$work"/libjpeg-turbo_*.orig.tar.gz | head -n 1)
  tar -xzf "$orig" -C "$work"
  local src
  src=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
  # No SIMD: its assembler sources need nasm, and the decoder is fast enough without for tests.
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DCMAKE_INSTALL_PREFIX="$deps" -Wno-dev >/dev/null
  cmake --build "$work/build" --target jpeg-static --parallel "$jobs" >/dev/null
  mkdir -p "$deps/lib" "$deps/include"
  cp "$src"/jpeglib.h "$src"/jerror.h "$src"/jmorecfg.h "$work/build/jconfig.h" "$deps/include/"
  cp "$work/build/libjpeg.a" "$deps/lib/libjpeg.a"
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
# The program carries the icon its window class names (resource 101).
resources=$(x86_64-w64-mingw32-windres -i "$build/run/Zandoria/zandoria.exe" -O rc)
if ! grep -q '^101 14 ' <<<"$resources"; then
  echo "windows: zandoria.exe has no icon resource 101" >&2
  exit 1
fi
# The programs: zandoria.exe, the tools and the test programs.
built=$(find "$build/run" "$build/bin" "$build/tests" -name '*.exe' 2>/dev/null | wc -l)
mkdir -p "$build/wine"
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && { wineserver -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; }' EXIT
start_xvfb
wine_env
run_tests
wineserver -k 2>/dev/null || true
echo "windows: $passed passed, $failed failed"
echo "windows: built=$built tests_passed=$passed tests_failed=$failed"
# A run in which no test passed ran nothing worth the name.
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
