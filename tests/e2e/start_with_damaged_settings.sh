#!/bin/sh
# Starts the demo headless on a settings file that cannot be right (case $2), closes it once it is
# running (SIGTERM arrives as a close request), and checks that it closed cleanly, that no error
# was shown on the way and that the values written back are sane.
set -u
exe=$1
case_name=$2
dir=$(mktemp -d /tmp/zd_damaged.XXXXXX)
reg=$dir/registry.reg
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$dir ZANDORIA_REGISTRY_FILE=$reg
unset DISPLAY WAYLAND_DISPLAY
key='[HKEY_CURRENT_USER\SOFTWARE\Tarvo]'
expect=""
case $case_name in
  samples)   printf '%s\n"AntiAliasSamples"=dword:7ffffffe\n' "$key" >"$reg" ;;
  huge)      printf '%s\n"WindowedWidth"=dword:7fffffff\n"WindowedHeight"=dword:7fffffff\n' "$key" >"$reg"
             expect='"WindowedWidth"=dword:00000280 "WindowedHeight"=dword:000001e0' ;;
  negative)  printf '%s\n"WindowedWidth"=dword:fffffff6\n"WindowedHeight"=dword:ffffff9c\n' "$key" >"$reg"
             expect='"WindowedWidth"=dword:00000280 "WindowedHeight"=dword:000001e0' ;;
  fullscreen) printf '%s\n"FullscreenWidth"=dword:80000000\n"FullscreenHeight"=dword:00000000\n' "$key" >"$reg"
             expect='"FullscreenWidth"=dword:00000280 "FullscreenHeight"=dword:000001e0' ;;
  fifo)      mkfifo "$reg" ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
fail() { echo "$case_name: $*"; cat "$dir/out.txt" 2>/dev/null; [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"; exit 1; }

. "$(dirname "$0")/program_started.sh"

"$exe" >"$dir/out.txt" 2>&1 &
pid=$!
started_or_fail "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
kill -TERM "$pid"
# A loaded machine (a CI run on two processors) may need a while to finish start-up or the frame
# it is in. The close request is taken in the frame loop, so start-up has run whole by the end.
for _ in $(seq 120); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$pid" 2>/dev/null && fail "the program did not close within 60 seconds"
wait "$pid" || fail "exit code $?"
pid=""
grep -q 'Error' "$dir/out.txt" && fail "an error was shown"
if [ "$case_name" = fifo ]; then
  [ -p "$reg" ] || fail "the FIFO was replaced"
elif [ "$case_name" = samples ]; then
  samples=$(sed -n 's/^"AntiAliasSamples"=dword:\(.*\)$/\1/p' "$reg")
  [ -n "$samples" ] && [ $((0x$samples)) -le 32 ] || fail "AntiAliasSamples written back as '$samples'"
else
  for line in $expect; do grep -qF "$line" "$reg" || fail "$line not written back"; done
fi
rm -rf "$dir"
exit 0
