#!/bin/sh
# ZANDORIA_GL_DEBUG=1 gives the program a debug GL context that reports on stderr; without it the
# program says nothing of the kind. A few frames each (ZANDORIA_EXIT_AFTER_PRESENTS), headless.
set -u
exe=$1
dir=$(mktemp -d /tmp/zd_gldebug.XXXXXX)
trap 'rm -rf "$dir"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$dir ZANDORIA_REGISTRY_FILE=$dir/registry.reg
export ZANDORIA_EXIT_AFTER_PRESENTS=3
unset DISPLAY WAYLAND_DISPLAY
ZANDORIA_GL_DEBUG=1 timeout 60 "$exe" >"$dir/debug.txt" 2>&1 || { echo "failed with the debug context:"; cat "$dir/debug.txt"; exit 1; }
grep -q "d3d10: GL debug context" "$dir/debug.txt" || { echo "no debug context reported:"; cat "$dir/debug.txt"; exit 1; }
timeout 60 "$exe" >"$dir/plain.txt" 2>&1 || { echo "failed without it:"; cat "$dir/plain.txt"; exit 1; }
if grep -q "gl debug\|GL debug" "$dir/plain.txt"; then echo "debug output without ZANDORIA_GL_DEBUG:"; cat "$dir/plain.txt"; exit 1; fi
exit 0
