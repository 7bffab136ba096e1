#!/usr/bin/env bash
# Runs the tests whose names match a regular expression again and again,
# several at once, and counts each test's passes and failures: for the tests
# that wait on other processes and on the clock, on a machine as busy as it
# happens to be (run a build beside it for a busy one). Not part of CI.
# Usage: bench/soak_tests.sh [-n RUNS] [-j JOBS] [-p PRESET] REGEX
# Prints one line a test (passed, failed, timed out, its slowest time) and
# keeps the output of every failed run in build/PRESET/soak/.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=50 jobs="$(nproc)" preset=dev
while getopts n:j:p: opt; do
  case "$opt" in
    n) runs="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    p) preset="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
regex="${1:?a regular expression of test names}"
out="build/$preset/soak"
mkdir -p "$out"
tally="$(mktemp)"
trap 'rm -f "$tally"' EXIT
for ((i = 1; i <= runs; i++)); do
  log="$out/run-$i.log"
  ctest --preset "$preset" -R "$regex" -j "$jobs" >"$log" 2>&1
  # "12/40 Test #547: e2e.faults.signal-hup ....   Passed    2.90 sec"
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+ *(\*\*\*)?([A-Za-z]+)[^0-9]*([0-9.]+) sec$/\1 \3 \4/p' \
    "$log" >>"$tally"
  grep -qE '\*\*\*|Failed  |Not Run' "$log" || rm -f "$log"
done
echo "$runs runs, -j $jobs, load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
awk '{ n[$1]++; if ($2 == "Passed") p[$1]++; else if ($2 == "Timeout") t[$1]++; else f[$1]++;
       if ($3 > s[$1]) s[$1] = $3 }
     END { for (k in n) printf "%-50s %4d passed %4d failed %4d timed out  slowest %6.2f s\n",
                                k, p[k], f[k], t[k], s[k] }' "$tally" | sort
