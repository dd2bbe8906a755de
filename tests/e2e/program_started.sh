# Sourced by the scripts that start the program: started_or_fail PID waits until the program has
# made its DXGI factory, whose compiler child process is then there. By that point its input
# layer is up, so a SIGTERM from here on arrives as a close request (a SIGTERM before it would
# simply kill the program); start-up goes on to the frame loop, which then closes. A waiting
# test on a loaded machine needs no guess at how long start-up takes, only a generous limit.
started_or_fail() {
  for _ in $(seq 600); do
    [ -n "$(pgrep -P "$1")" ] && return 0
    kill -0 "$1" 2>/dev/null || fail "the program ended by itself"
    sleep 0.1
  done
  fail "the program did not get as far as its device within 60 seconds"
}
