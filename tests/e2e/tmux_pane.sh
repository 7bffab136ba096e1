# Reading the tmux pane "hv" in the terminal tests. The sourcing script
# has sourced prologue.sh (fail, scratch_dir) and defines tmux_ (tmux on its
# own socket), or has tmux_scratch define it.
# tmux_scratch NAME: tmux is needed; suite is a scratch folder of the test's
# own that holds the tmux socket too (tmux_ runs tmux there), and the
# server and the folder go at the exit.
tmux_scratch() {
  command -v tmux >/dev/null || { echo "FAIL: tmux is needed for this test"; exit 1; }
  suite="$(scratch_dir "$1")"
  tmux_() { tmux -S "$suite/tmux.socket" -f /dev/null "$@"; }
  trap 'tmux_ kill-server 2>/dev/null; rm -rf "$suite"' EXIT
}
pane() { tmux_ capture-pane -p -t hv; }
row() { pane | sed -n "${1}p"; }
# The bells the terminal has rung, one line each in the file bells.
bells() { [[ -f bells ]] && wc -l <bells || echo 0; }
# Waits (at most about 60 seconds) until the pane shows the pattern.
wait_for() {
  for _ in $(seq 600); do
    pane | grep -q -- "$1" && return 0
    sleep 0.1
  done
  fail "the terminal never showed [$1]; it showed:"
  pane
  return 1
}
# Waits (at most about 60 seconds) until the bell has rung n times in all;
# the second argument, when given, says at what step.
wait_bells() {
  for _ in $(seq 600); do
    [[ "$(bells)" -ge "$1" ]] && return 0
    sleep 0.1
  done
  fail "${2:+$2: }the bell rang $(bells) times, not $1"
  return 1
}
# Waits until the whole screen, colours included, is the one saved.
wait_screen() {
  for _ in $(seq 600); do
    [[ "$(tmux_ capture-pane -p -e -t hv)" == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2: the screen did not come back; it shows:"
  pane
  return 1
}
# Waits (at most about 60 seconds) until the keys sent with send-keys are in
# the terminal's input queue, for a program that reads them only later (tmux
# writes them to the terminal a moment after send-keys returns).
wait_keys_queued() {
  local tty
  tty="$(tmux_ display-message -p -t hv '#{pane_tty}')"
  python3 - "$tty" <<'EOF' || { fail "the keys sent never reached $tty"; return 1; }
import array, fcntl, os, sys, termios, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
end = time.monotonic() + 60
while time.monotonic() < end:
    queued = array.array("i", [0])
    fcntl.ioctl(fd, termios.FIONREAD, queued)
    if queued[0] > 0:
        sys.exit(0)
    time.sleep(0.01)
sys.exit(1)
EOF
}
