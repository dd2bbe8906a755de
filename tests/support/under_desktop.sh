#!/bin/sh
# Runs one command on a desktop of its own: a virtual X server (under_xvfb.sh) with a window
# manager, or a Wayland compositor shown on that server (its X11 back end gives clients an input
# seat, which its headless one does not). Real input then comes through xdotool on the X server.
#   under_desktop.sh openbox|icewm|weston|xwayland|bare COMMAND...
# The command sees DISPLAY, ZD_DESKTOP (the desktop's name), ZD_INPUT_DISPLAY (the X server that
# takes xdotool's input) and SDL_VIDEODRIVER=x11; under weston WAYLAND_DISPLAY and
# SDL_VIDEODRIVER=wayland with a runtime folder of its own; under xwayland the DISPLAY of the
# X server weston runs for X11 programs (Xwayland, with weston as its window manager).
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${ZD_DESKTOP_INNER:-}" != 1 ]; then
    ZD_DESKTOP_INNER=1 exec sh "$here/under_xvfb.sh" sh "$0" "$@"
fi
desktop=$1; shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/zd-desktop.XXXXXX") || exit 1
chmod 700 "$dir"
helper=
cleanup() {
    [ -n "$helper" ] && kill "$helper" 2>/dev/null && wait "$helper" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
# Waits up to 30 s for a condition (a loaded two-processor machine starts a compositor slowly).
wait_for() {
    tries=0
    until eval "$1"; do
        if ! kill -0 "$helper" 2>/dev/null || [ "$tries" -ge 300 ]; then
            echo "under_desktop: $desktop did not start" >&2
            cat "$dir/log" >&2
            exit 1
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
}
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11 ZD_INPUT_DISPLAY="$DISPLAY"
case "$desktop" in
    bare) ;;
    openbox|icewm)
        command -v "$desktop" >/dev/null || { echo "under_desktop: $desktop is not installed" >&2; exit 1; }
        "$desktop" >"$dir/log" 2>&1 &
        helper=$!
        # A window manager announces itself on the root window once it manages the screen.
        wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
        ;;
    weston|xwayland)
        command -v weston >/dev/null || { echo "under_desktop: weston is not installed" >&2; exit 1; }
        export XDG_RUNTIME_DIR="$dir"
        xwayland=
        [ "$desktop" = xwayland ] && xwayland=--xwayland
        weston --backend=x11-backend.so --socket=zd-wayland --width=1024 --height=768 --idle-time=0 $xwayland \
            >"$dir/log" 2>&1 &
        helper=$!
        wait_for '[ -S "$dir/zd-wayland" ] && xdotool search --class weston >/dev/null 2>&1'
        if [ "$desktop" = weston ]; then
            export WAYLAND_DISPLAY=zd-wayland SDL_VIDEODRIVER=wayland
        else
            wait_for 'grep -q "xserver listening on display" "$dir/log"'
            export ZD_INPUT_DISPLAY="$DISPLAY"
            DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$dir/log" | head -n 1)
        fi
        ;;
    *) echo "under_desktop: no desktop $desktop" >&2; exit 2 ;;
esac
export ZD_DESKTOP="$desktop"
"$@"
status=$?
exit "$status"
