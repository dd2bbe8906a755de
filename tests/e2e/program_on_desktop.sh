# Shared by the desktop tests of the program (sourced; run under tests/support/under_desktop.sh):
# a folder of the run's own for settings and output, the program started in it, and its clean
# close. The sourcing script names the program as $1.
exe=$1
dir=$(mktemp -d /tmp/zd_desktop_run.XXXXXX)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export SDL_AUDIODRIVER=dummy ZANDORIA_REGISTRY_FILE=$dir/registry.reg HOME=$dir
[ -n "${XDG_RUNTIME_DIR:-}" ] || { export XDG_RUNTIME_DIR=$dir; chmod 700 "$dir"; }

# Real input, on the X server that takes it (under xwayland: the one weston is shown on).
input() {
    DISPLAY=${ZD_INPUT_DISPLAY:-$DISPLAY} xdotool "$@"
}

fail() {
    echo "$*"
    cat "$dir/out.txt" 2>/dev/null
    exit 1
}

start_program() {
    "$exe" >"$dir/out.txt" 2>&1 &
    pid=$!
}

# The newest window titled like the program's, once it has the title $1 (up to 30 s).
window_titled() {
    for _ in $(seq 60); do
        w=$(xdotool search --name "^Zandoria \\($1\\)\$" 2>/dev/null | tail -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.5
    done
    return 1
}

# Fails unless the program still runs; $1 says when.
alive() {
    kill -0 "$pid" 2>/dev/null && return 0
    wait "$pid"
    rc=$?
    pid=
    fail "the program ended $1 (exit code $rc):"
}

# A close request (SIGTERM arrives as one) ends it whatever the mode, with exit code 0 and the
# settings stored; a loaded machine may need a while to finish the frame it is in.
close_program() {
    kill -TERM "$pid"
    closed_cleanly "on the close request"
}

# Fails unless the program ends (up to 30 s) with exit code 0 and the settings stored; $1 says on what.
closed_cleanly() {
    for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    kill -0 "$pid" 2>/dev/null && fail "the program did not close $1"
    wait "$pid"
    rc=$?
    pid=
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    grep -q '"WindowedWidth"' "$dir/registry.reg" || fail "settings not stored"
}
