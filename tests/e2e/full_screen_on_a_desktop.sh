#!/bin/sh
# The program starts in full screen on a desktop with a window manager (run under
# tests/support/under_desktop.sh): the window manager is asked for it, so the window is in its
# full-screen state and covers the whole 1280 x 1024 screen, panels included (icewm has a
# taskbar). Alt+Enter brings a window back, out of that state and centred on the work area with
# the window manager's own frame (_NET_FRAME_EXTENTS), and the program closes cleanly.
set -u
. "$(dirname "$0")/program_on_desktop.sh"
printf '%s\n"Fullscreen"=dword:00000001\n' '[HKEY_CURRENT_USER\SOFTWARE\Tarvo]' >"$dir/registry.reg"
start_program
w=$(window_titled 1280x1024) || fail "no full-screen window titled Zandoria (1280x1024)"
sleep 2
xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "not in the window manager's full screen: $(xprop -id "$w" _NET_WM_STATE)"
info=$(xwininfo -id "$w")
echo "$info" | grep -q "Absolute upper-left X:  0$" || fail "not at the left edge: $info"
echo "$info" | grep -q "Absolute upper-left Y:  0$" || fail "not at the top edge: $info"
echo "$info" | grep -q "Width: 1280$" || fail "not the screen's width: $info"
echo "$info" | grep -q "Height: 1024$" || fail "not the screen's height: $info"

xdotool mousemove 640 512 key alt+Return
w=$(window_titled 640x480) || fail "no window titled Zandoria (640x480) after Alt+Enter"
sleep 1
xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && fail "the window is still in full screen"
# The frame's centre (client rectangle grown by the frame extents) against the work area's.
info=$(xwininfo -id "$w")
cx=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
cy=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
cw=$(echo "$info" | sed -n 's/.*Width: *//p')
ch=$(echo "$info" | sed -n 's/.*Height: *//p')
set -- $(xprop -id "$w" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
[ $# -eq 4 ] || fail "no frame extents from the window manager"
left=$1 right=$2 top=$3 bottom=$4
set -- $(xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d ',')
[ $# -ge 4 ] || fail "no work area from the window manager"
wx=$1 wy=$2 ww=$3 wh=$4
dx=$(( (2 * (cx - left) + left + cw + right) - (2 * wx + ww) ))
dy=$(( (2 * (cy - top) + top + ch + bottom) - (2 * wy + wh) ))
[ "${dx#-}" -le 3 ] && [ "${dy#-}" -le 3 ] ||
    fail "the frame is off the work area's centre by $((dx / 2)),$((dy / 2)) pixels (client $cx,$cy ${cw}x$ch, frame $left $right $top $bottom, work area $wx $wy $ww $wh)"
close_program
exit 0
