#!/bin/sh
# Runs one test program under a virtual X server of its own. The server picks a free display
# itself (-displayfd), so test runs in parallel, in this build or another, never share or stop
# each other's server.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/zd-xvfb.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
tries=0
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 600 ]; then
        echo "under_xvfb: the X server did not start within 60 seconds" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$dir/display")" "$@"
status=$?
exit "$status"
