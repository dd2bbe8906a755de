#!/bin/sh
# Starts the demo headless, lets it run its frame loop for a moment, asks it to
# close (SIGTERM arrives as a close request) and checks that it ended cleanly and stored settings.
set -u
exe=$1
dir=$(mktemp -d /tmp/zd_zandoria.XXXXXX)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$dir ZANDORIA_REGISTRY_FILE=$dir/registry.reg
unset DISPLAY WAYLAND_DISPLAY
"$exe" >"$dir/out.txt" 2>&1 &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the program ended by itself:"; cat "$dir/out.txt"; rm -rf "$dir"; exit 1
fi
kill -TERM "$pid"
status=0
# A loaded machine (a CI run on two processors) may need a while to finish the frame it is in.
for _ in $(seq 60); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not close"; kill -KILL "$pid"; status=1
else
  wait "$pid"; rc=$?
  [ "$rc" -eq 0 ] || { echo "exit code $rc"; cat "$dir/out.txt"; status=1; }
  grep -q '"WindowedWidth"=dword:00000280' "$dir/registry.reg" || { echo "settings not stored"; status=1; }
fi
rm -rf "$dir"
exit $status
