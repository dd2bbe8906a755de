#!/bin/sh
# Starts the demo headless, lets it run its frame loop for a moment, asks it to close (SIGTERM
# arrives as a close request) and checks that it ended cleanly and stored settings.
set -u
exe=$1
dir=$(mktemp -d /tmp/zd_zandoria.XXXXXX)
fail() { echo "$*"; cat "$dir/out.txt" 2>/dev/null; [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"; exit 1; }
. "$(dirname "$0")/program_started.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$dir ZANDORIA_REGISTRY_FILE=$dir/registry.reg
unset DISPLAY WAYLAND_DISPLAY
"$exe" >"$dir/out.txt" 2>&1 &
pid=$!
started_or_fail "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
kill -TERM "$pid"
# A loaded machine (a CI run on two processors) may need a while to finish start-up or the frame
# it is in.
for _ in $(seq 120); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$pid" 2>/dev/null && fail "the program did not close within 60 seconds"
wait "$pid" || fail "exit code $?"
pid=""
grep -q '"WindowedWidth"=dword:00000280' "$dir/registry.reg" || fail "settings not stored"
rm -rf "$dir"
exit 0
