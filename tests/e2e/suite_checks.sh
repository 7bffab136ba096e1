# Checks shared by the fault and snapshot tests, which run hvexport on a
# suite made by `hvtool demo` in the current directory. The sourcing script
# sets tool (hvtool), suite (its scratch directory, where err holds the last
# run's standard error) and failures (the count of failed checks).
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [[ "$1" == "$2" ]] || fail "$3: expected [$2], got [$1]"; }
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
  [[ ! -e "DATA/$name.TXT.new" ]] || fail "${label}the temporary text file was left behind"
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
