#!/bin/sh
# What users do to the program's window through a window manager (run under
# tests/support/under_desktop.sh), each followed by the program still running in the right state:
# maximised, then "Apply" in the options dialog restarts the device; Alt+Enter into full screen
# during mouse-look; the full-screen window minimised and restored, back in the window manager's
# full screen; Alt+Enter back; then the close button during mouse-look ends it cleanly, with the
# settings stored once.
set -u
. "$(dirname "$0")/program_on_desktop.sh"
# The program's newest window once it is another than $1 (up to 30 s); $2 says after what.
next_window() {
    for _ in $(seq 60); do
        n=$(xdotool search --name '^Zandoria \(' 2>/dev/null | tail -n 1)
        [ -n "$n" ] && [ "$n" != "$1" ] && xwininfo -id "$n" 2>/dev/null | grep -q IsViewable && return 0
        alive "$2"
        sleep 0.5
    done
    fail "no new window $2"
}
start_program
w=$(window_titled 640x480) || fail "no window titled Zandoria (640x480)"
wmctrl -i -r "$w" -b add,maximized_vert,maximized_horz
w=$(window_titled '1280x[0-9]*') || fail "not maximised: $(xdotool getwindowname "$w")"

# The options dialog, built for the first 640 x 480 client area, keeps its place there: Apply
# (at 260,240 in its page) lies at 431,371.
xdotool mousemove --window "$w" 200 200 key F1
sleep 1
xdotool mousemove --window "$w" 431 371 click 1
next_window "$w" "on Apply while maximised"
w=$n

# A click starts mouse-look; Alt+Enter goes to full screen from it.
xdotool key F1 mousemove --window "$w" 100 100 click 1
sleep 1
xdotool key alt+Return
w=$(window_titled 1280x1024) || fail "no full-screen window after Alt+Enter during mouse-look"
# full_screen_state: whether the window manager shows $w in its full screen, at the screen's size.
full_screen_state() {
    xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && xwininfo -id "$w" | grep -q IsViewable &&
        xwininfo -id "$w" | grep -q "Width: 1280$"
}
for _ in $(seq 60); do full_screen_state && break; alive "going to full screen"; sleep 0.5; done
full_screen_state || fail "not in the window manager's full screen: $(xprop -id "$w" _NET_WM_STATE)"
xdotool windowminimize "$w"
for _ in $(seq 60); do
    xprop -id "$w" WM_STATE | grep -q Iconic && break
    alive "minimised in full screen"
    sleep 0.5
done
xprop -id "$w" WM_STATE | grep -q Iconic || fail "the full-screen window was not minimised"
wmctrl -i -a "$w"
for _ in $(seq 60); do full_screen_state && break; alive "restored to full screen"; sleep 0.5; done
full_screen_state || fail "restored out of full screen: $(xprop -id "$w" _NET_WM_STATE WM_STATE)"

xdotool key alt+Return
next_window "$w" "on Alt+Enter from full screen"
w=$n
xdotool mousemove --window "$w" 100 100 click 1
sleep 1
# The window manager's close button sends the close request: the program ends.
wmctrl -i -c "$w"
closed_cleanly "on the close button during mouse-look"
[ "$(grep -c '"WindowedWidth"' "$dir/registry.reg")" -eq 1 ] || fail "settings not stored once: $(cat "$dir/registry.reg")"
grep -q '"Fullscreen"=dword:00000000' "$dir/registry.reg" || fail "the window's mode not stored"
exit 0
