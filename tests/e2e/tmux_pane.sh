# Reading the tmux pane "hv" in the terminal tests. The sourcing script
# defines tmux_ (tmux on its own socket) and fail (counts a failure).
pane() { tmux_ capture-pane -p -t hv; }
row() { pane | sed -n "${1}p"; }
# The bells the terminal has rung, one line each in the file bells.
bells() { [[ -f bells ]] && wc -l <bells || echo 0; }
# Waits (at most about 20 seconds) until the pane shows the pattern.
wait_for() {
  for _ in $(seq 200); do
    pane | grep -q -- "$1" && return 0
    sleep 0.1
  done
  fail "the terminal never showed [$1]; it showed:"
  pane
  return 1
}
# Waits (at most about 20 seconds) until the bell has rung n times in all;
# the second argument, when given, says at what step.
wait_bells() {
  for _ in $(seq 200); do
    [[ "$(bells)" -ge "$1" ]] && return 0
    sleep 0.1
  done
  fail "${2:+$2: }the bell rang $(bells) times, not $1"
  return 1
}
# Waits until the whole screen, colours included, is the one saved.
wait_screen() {
  for _ in $(seq 200); do
    [[ "$(tmux_ capture-pane -p -e -t hv)" == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2: the screen did not come back; it shows:"
  pane
  return 1
}
