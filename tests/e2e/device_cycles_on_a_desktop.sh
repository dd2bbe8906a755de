#!/bin/sh
# The program on a desktop (run under tests/support/under_desktop.sh): Alt+Enter restarts the
# device in full screen and back, each time with a new window, and the program lives through
# both and closes cleanly with its settings stored. On native Wayland with client-side
# decorations this is the path that once crashed inside the display libraries.
set -u
exe=$1
dir=$(mktemp -d /tmp/zd_cycles.XXXXXX)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export SDL_AUDIODRIVER=dummy ZANDORIA_REGISTRY_FILE=$dir/registry.reg HOME=$dir
[ -n "${XDG_RUNTIME_DIR:-}" ] || { export XDG_RUNTIME_DIR=$dir; chmod 700 "$dir"; }
"$exe" >"$dir/out.txt" 2>&1 &
pid=$!
alive() {
    kill -0 "$pid" 2>/dev/null && return 0
    wait "$pid"; echo "the program ended $1 (exit code $?):"; cat "$dir/out.txt"; pid=; exit 1
}
# The pointer rests in the middle of the screen, where the window is, so keys reach it (an X
# server without a window manager gives the focus to the window under the pointer).
xdotool mousemove 512 384
sleep 4
alive "while starting"
for step in "into full screen" "back to a window"; do
    xdotool key alt+Return
    sleep 4
    alive "on Alt+Enter $step"
done
# A close request (SIGTERM arrives as one) ends it whatever the mode.
kill -TERM "$pid"
for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
if kill -0 "$pid" 2>/dev/null; then echo "the program did not close"; exit 1; fi
wait "$pid"; rc=$?; pid=
[ "$rc" -eq 0 ] || { echo "exit code $rc"; cat "$dir/out.txt"; exit 1; }
grep -q '"WindowedWidth"' "$dir/registry.reg" || { echo "settings not stored"; cat "$dir/out.txt"; exit 1; }
exit 0
