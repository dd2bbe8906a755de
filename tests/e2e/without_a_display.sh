#!/bin/sh
# With no display at all (no X server, no Wayland compositor, no video driver named) the program
# says so on stderr and ends with a failure at once, instead of running where nobody sees it.
set -u
exe=$1
dir=$(mktemp -d /tmp/zd_nodisplay.XXXXXX)
trap 'rm -rf "$dir"' EXIT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export XDG_RUNTIME_DIR=$dir ZANDORIA_REGISTRY_FILE=$dir/registry.reg
"$exe" >"$dir/out.txt" 2>"$dir/err.txt" &
pid=$!
for _ in $(seq 120); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program kept running without a display"; kill -KILL "$pid"; exit 1
fi
wait "$pid"; rc=$?
[ "$rc" -ne 0 ] || { echo "exit code 0 without a display"; exit 1; }
grep -q "no display" "$dir/err.txt" || { echo "no message on stderr:"; cat "$dir/err.txt"; exit 1; }
[ ! -e "$dir/registry.reg" ] || { echo "settings were written by a run that never started"; exit 1; }
exit 0
