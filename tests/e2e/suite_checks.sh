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
