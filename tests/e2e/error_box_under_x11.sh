#!/bin/sh
# Run under an X server of its own (under_xvfb.sh): the demo in a copy of the runnable tree
# without "viewTex.shd" must show its error in a message box on the display, wait there, and
# end once the box is closed with Return, with a non-zero exit code; the same text also reaches
# standard error. The box ends with the program: a SIGTERM while it is up ends both, and after a
# SIGKILL of the program no box stays on the display.
set -u
exe=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/zd_errorbox.XXXXXX")
fail() { echo "error box: $*"; cat "$dir/out.txt" 2>/dev/null; [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "needs an X server (DISPLAY)"
run=$(dirname "$(dirname "$exe")")
mkdir -p "$dir/run/Zandoria" "$dir/run/Textures" "$dir/xdg"
chmod 700 "$dir/xdg"
cp -R "$run/Textures/Fonts" "$dir/run/Textures/"
cp "$exe" "$run/Zandoria/compress.shd" "$run/Zandoria/Image.jpg" "$dir/run/Zandoria/"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$dir/xdg HOME=$dir
export ZANDORIA_REGISTRY_FILE=$dir/registry.reg ZANDORIA_SHADER_CACHE=0

boxes() { xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Error": .*/\1/p'; }

# Starts the program and waits for its box, a top-level window named by its caption. Start-up
# compiles the first shader file before the second is found missing: on a loaded machine that may
# take a while.
start() {
  "$dir/run/Zandoria/zandoria" >"$dir/out.txt" 2>&1 &
  pid=$!
  box=""
  for _ in $(seq 1 600); do
    box=$(boxes | head -n 1)
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended without a box"
    sleep 0.1
  done
  [ -n "$box" ] || fail "no message box on the display within 60 seconds"
}

# Waits up to thirty seconds for the program to end and its box to go.
gone() {
  for _ in $(seq 1 300); do
    if ! kill -0 "$pid" 2>/dev/null && [ -z "$(boxes)" ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

start
grep -q "viewTex.shd" "$dir/out.txt" || fail "the error did not reach standard error"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program did not wait for the box"

# Return closes it, and the program goes on to its end, which is an error's.
xdotool windowfocus --sync "$box" key Return || fail "xdotool could not press Return"
gone || fail "the program still waits after Return"
wait "$pid"
status=$?
[ "$status" -ne 0 ] || fail "a run that ended on an error exited 0"

# A termination request while the box is up ends the box and the program.
start
kill -TERM "$pid"
gone || fail "SIGTERM while the box is up left the program or its box running"
wait "$pid" 2>/dev/null

# A killed program takes its box with it.
start
kill -KILL "$pid"
gone || fail "the box stayed on the display after the program was killed"
wait "$pid" 2>/dev/null
pid=""
rm -rf "$dir"
exit 0
