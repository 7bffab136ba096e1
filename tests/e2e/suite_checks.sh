# Checks shared by the fault and snapshot tests, which run hvexport on a
# suite made by `hvtool demo` in the current directory. The sourcing script
# has sourced prologue.sh (fail, expect_eq, failures) and sets tool
# (hvtool) and suite (its scratch directory, where err holds the last run's
# standard error).
# Background helpers the script started (helpers) and folders it mounted
# (mounted), for end_helpers to end and unmount.
helpers=() mounted=()
end_helpers() {
  for pid in "${helpers[@]}"; do kill -CONT "$pid" 2>/dev/null; kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done
}
# suite_scratch NAME [--others]: a scratch folder (suite, by scratch_dir)
# made current, the programs run headless (headless_run_env), and at the
# exit (suite_cleanup) the helpers ended, the folders unmounted and the
# scratch folder removed, made writable first (for the folders a test
# closed).
suite_scratch() {
  suite="$(scratch_dir "$@")"
  trap suite_cleanup EXIT
  cd "$suite" || exit 1
  headless_run_env
}
suite_cleanup() {
  end_helpers
  chmod -R u+rwX "$suite" 2>/dev/null
  rm -rf "$suite"
}
# Waits (at most about 60 s) until the file holds the text.
wait_for_text() {
  for _ in $(seq 6000); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.01
  done
  fail "[$2] never appeared in $1: $(cat "$1" 2>/dev/null)"
  return 1
}
has() { grep -qF -- "$1" "$suite/err" || fail "stderr lacks [$1]; it holds: $(cat "$suite/err")"; }
# The demo suite with only the named data files kept (fewer files, faster).
demo() {
  local records="$1"
  shift
  "$tool" demo . --records "$records" --seed 5 >demo.out 2>&1 || { fail "hvtool demo: $(cat demo.out)"; exit 1; }
  local keep=" $* "
  for f in DATA/*.DAT; do
    local n
    n="$(basename "$f" .DAT)"
    [[ "$keep" == *" $n "* ]] || rm -f "$f"
  done
}
report_lines() { [[ -f DATA/VOKERROR.DAT ]] && grep -c $'\r$' DATA/VOKERROR.DAT || echo 0; }
# Field n (1-13) of line l of the error report.
report_field() {
  sed -n "${2:-1}p" DATA/VOKERROR.DAT | tr -d '\r' | awk -v n="$1" -F'","' '{
    gsub(/^"|"$/, ""); print $n }'
}
# The earlier DATA/NAME.TXT (copied to earlier.txt first) is as it was and no
# temporary text file is left. LABEL, when given, starts each failure's text.
earlier_text_kept() {
  local name="$1" label="${2:+$2: }"
  cmp -s "DATA/$name.TXT" earlier.txt || fail "${label}the earlier $name.TXT was changed"
  no_temporary_files "$name" "$label"
}
# No temporary file of DATA/NAME.TXT is left (NAME.TXT.new-PID-XXXXXXXX).
no_temporary_files() {
  local left
  left="$(cd DATA && ls -d -- "$1".TXT.new-* 2>/dev/null)"
  [[ -z "$left" ]] || fail "${2:+$2: }the temporary text file was left behind: $left"
}
# The words that start a program stopped, to be let go on by hold_mid_write:
# "${stopped[@]}" PROGRAM ARGS... (a shell that stops itself and then
# replaces itself with the program, keeping its process id).
stopped=(bash -c 'kill -STOP $$; exec "$@"' stopped)
# Waits for the end of background process $1 and sets status. A stop the
# shell noted while the process was held (exit status 147, SIGSTOP) is not
# its end: it has been let go on since.
wait_for_end() {
  while :; do
    wait "$1"
    status=$?
    [[ $status == 147 ]] && kill -0 "$1" 2>/dev/null && continue
    return 0
  done
}
# Holds process $1, started stopped, in the middle of writing the output $2
# (DATA/HVDETAIL.TXT, out/new.sqlite):
# let go on, then stopped again (SIGSTOP) by the helper in $stop_helper once
# its temporary file holds at least $3 bytes (default 1: the first buffer
# written), for the caller to let it go on with SIGCONT; $4, when given, is
# what follows the output's name in the file watched for (default ".new-").
# False, with a failure, when the export never got there.
hold_mid_write() {
  local prefix
  prefix="$(realpath "$(dirname "$2")")/$(basename "$2")${4-.new-}"
  for _ in $(seq 6000); do
    grep -q '^State:.*(stopped)' "/proc/$1/status" 2>/dev/null && break
    sleep 0.01
  done
  "$stop_helper" "$1" "$prefix" "${3:-1}" 60 >"$suite/held.path" && return 0
  fail "the program was never held in the middle of $2: $(cat "$suite/err" 2>/dev/null)"
  return 1
}
# The error report holds one line, with the error number and ErrorContext given.
reported_once() {
  local number="$1" context="$2" label="${3:+$3: }"
  expect_eq "$(report_lines)" 1 "${label}report lines"
  expect_eq "$(report_field 9)" " $number" "${label}report error number"
  expect_eq "$(report_field 11)" "$context" "${label}report ErrorContext"
}
# The end of a script's checks: its exit status says whether any failed.
unknown_case() {
  echo "unknown case $case"
  exit 2
}
end_of_checks() {
  if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "ok"
}
