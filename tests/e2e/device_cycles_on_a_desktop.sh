#!/bin/sh
# The program on a desktop (run under tests/support/under_desktop.sh): Alt+Enter restarts the
# device in full screen and back, each time with a new window, and the program lives through
# both and closes cleanly with its settings stored. On native Wayland with client-side
# decorations this is the path that once crashed inside the display libraries.
set -u
. "$(dirname "$0")/program_on_desktop.sh"
start_program
# The pointer rests in the middle of the screen, where the window is, so keys reach it (an X
# server without a window manager gives the focus to the window under the pointer).
input mousemove 512 384
sleep 4
alive "while starting"
for step in "into full screen" "back to a window"; do
    input key alt+Return
    sleep 4
    alive "on Alt+Enter $step"
done
close_program
exit 0
