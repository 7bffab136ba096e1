#!/usr/bin/env bash
# Whole-process benchmark of the export: hvexport on a demo suite whose
# HVDETAIL.DAT holds 1,000,000 records, beside baseline_export (the same file
# read in key order with SQLite alone and formatted with snprintf: the floor a
# hand-written export would reach), and beside the same baseline on the
# records stored as a hand-written program would keep them (a plain rowid
# table with an index on key 0, walked through that index). Reports the wall
# times (one hyperfine run: hvexport with its default number of workers and
# with HV_EXPORT_JOBS 1, 2, 4 and 8, each run's text checked against the
# baseline's), the peak resident memory at 100,000 and 1,000,000 records (GNU
# time), and a run on a terminal (tmux) beside a headless one. Then hvbench's
# walks and bulk loads: a genuine file's open and walk beside the engine's
# walk, and the engine's bulk load beside a plain table's insert.
# Release build.
#
# Usage: bench/export_bench.sh
# HV_BENCH_DIR: where the suites are kept (default build/bench; made once and
# used again until hvtool changes); HV_BENCH_RUNS: runs per measurement (5);
# HV_BENCH_HVBENCH=0 leaves out the hvbench part.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release -DHV_BUILD_BENCH=ON >/dev/null
cmake --build --preset release -j"$(nproc)" --target hvexport hvtool baseline_export hvbench >/dev/null
tool="$PWD/build/release/src/apps/hvtool/hvtool"
exe="$PWD/build/release/src/apps/hvexport/hvexport"
baseline="$PWD/build/release/bench/baseline_export"
hvbench="$PWD/build/release/bench/hvbench"
dir="${HV_BENCH_DIR:-$PWD/build/bench}"
runs="${HV_BENCH_RUNS:-5}"
jobs_list=(1 2 4 8)
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
unset HV_HOME_DIR HV_RETURN_DIR HV_RETURN_PROGRAM HV_PROGRAM_TITLE HV_PROGRAM_PATH \
      HV_DRIVER_NAME HV_DEVICE_NAME VOKDEVICE VOKDRIVER

# A suite whose only data file is HVDETAIL.DAT with $1 records.
make_suite() {
  local n="$1" suite="$dir/suite-$1"
  if [[ ! -f "$suite/.records" || "$tool" -nt "$suite/.records" ]]; then
    rm -rf "$suite"
    echo "making $suite ($n records)..." >&2
    "$tool" demo "$suite" --records "$n" --only HVDETAIL | tail -n 1 >"$dir/demo-$n.txt"
    echo "$n" >"$suite/.records"
  fi
  echo "$suite"
}

# The median wall time and the mean processor time of lines "wall user system".
stats() { sort -n "$1" | awk '{v[NR] = $1; c += $2 + $3} END {printf "%.3f %.3f\n", v[int((NR + 1) / 2)], c / NR}'; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

big="$(make_suite 1000000)"
small="$(make_suite 100000)"
plain="$dir/plain-1000000.db"
if [[ ! -f "$plain" || "$big/.records" -nt "$plain" ]]; then
  "$baseline" --make-plain "$big/DATA/HVDETAIL.DAT" "$plain"
fi

# Wall times, headless, in one hyperfine run. Each run is timed after a
# sync, so that every program replaces a text file that is on the disk, as
# the output of an earlier day's run would be. Back to back, a baseline
# truncates a text file whose blocks the file system has not placed yet,
# while hvexport, whose text goes out to the disk as it is written, frees
# placed ones, which costs tens of milliseconds more where freed blocks are
# discarded. HV_BENCH_SYNC=0 times them back to back instead.
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
prepare=(--prepare sync)
[[ "${HV_BENCH_SYNC:-1}" == 0 ]] && prepare=(--prepare true)
cd "$big"
job_commands=()
for j in "${jobs_list[@]}"; do
  job_commands+=(-n "jobs-$j" "env HV_SCREEN=headless HV_EXPORT_JOBS=$j $exe")
done
hyperfine -N --warmup 1 --runs "$runs" "${prepare[@]}" --export-csv "$dir/times.csv" \
  -n hvexport "env HV_SCREEN=headless $exe" \
  "${job_commands[@]}" \
  -n baseline "$baseline DATA/HVDETAIL.DAT $dir/baseline.txt" \
  -n plain "$baseline --plain $plain $dir/plain.txt" >"$dir/hyperfine.txt" 2>&1 ||
  { cat "$dir/hyperfine.txt"; exit 1; }
cmp -s DATA/HVDETAIL.TXT "$dir/baseline.txt" || echo "WARNING: the baseline's text differs from hvexport's"
cmp -s DATA/HVDETAIL.TXT "$dir/plain.txt" || echo "WARNING: the plain baseline's text differs from hvexport's"
# The text of each number of workers (one more run each, untimed).
for j in "${jobs_list[@]}"; do
  HV_SCREEN=headless HV_EXPORT_JOBS=$j "$exe" </dev/null >/dev/null 2>&1
  cmp -s DATA/HVDETAIL.TXT "$dir/baseline.txt" ||
    echo "WARNING: the text with HV_EXPORT_JOBS=$j differs from the baseline's"
done
mean() { awk -F, -v n="$1" '$1 == n {print $2}' "$dir/times.csv"; }
sd() { awk -F, -v n="$1" '$1 == n {print $3}' "$dir/times.csv"; }
cpu() { awk -F, -v n="$1" '$1 == n {print $5 + $6}' "$dir/times.csv"; }
plain_mean=$(mean plain)
plain_sd=$(sd plain)
export_mean=$(mean hvexport)
export_sd=$(sd hvexport)
base_mean=$(mean baseline)
base_sd=$(sd baseline)
export_cpu=$(cpu hvexport)
base_cpu=$(cpu baseline)
plain_cpu=$(cpu plain)

# Peak resident memory.
peak() { (cd "$1" && HV_SCREEN=headless /usr/bin/time -f %M "$exe" </dev/null 2>&1 >/dev/null | tail -n 1); }
rss_small=$(peak "$small")
rss_big=$(peak "$big")
rss_base=$( (/usr/bin/time -f %M "$baseline" "$big/DATA/HVDETAIL.DAT" "$dir/baseline.txt" 2>&1 >/dev/null) | tail -n 1)
rss_jobs=()
for j in "${jobs_list[@]}"; do rss_jobs+=("$(HV_EXPORT_JOBS=$j peak "$big")"); done

# On a terminal (a tmux pane of 80x25) and headless, the same way timed, one
# after the other in turns (so that a change in the machine's speed meets
# both alike), each after a sync as above. The wall time is read to the
# microsecond (GNU time gives hundredths of a second, too coarse here), the
# processor time from GNU time.
rm -f "$dir/terminal.txt" "$dir/headless.txt"
tmux -L hvbench kill-server 2>/dev/null || true
sync_each=sync
[[ "${HV_BENCH_SYNC:-1}" == 0 ]] && sync_each=true
cat >"$dir/terminal-runs.sh" <<RUNS
cd "$big"
# Appends "wall user system" of one run of the command to the file \$1.
timed() {
  local out="\$1" start end
  shift
  $sync_each
  start=\$(date +%s%N)
  /usr/bin/time -o "$dir/cpu.txt" -f '%U %S' "\$@"
  end=\$(date +%s%N)
  echo "\$(( (end - start) / 1000 )) \$(cat "$dir/cpu.txt")" |
    awk '{printf "%.6f %s %s\\n", \$1 / 1e6, \$2, \$3}' >>"\$out"
}
for ((i = 0; i < $runs; i++)); do
  timed "$dir/terminal.txt" "$exe"
  timed "$dir/headless.txt" env HV_SCREEN=headless "$exe" </dev/null >/dev/null 2>&1
done
tmux -L hvbench wait-for -S hvbench-done
RUNS
tmux -L hvbench new-session -d -x 80 -y 25 "bash '$dir/terminal-runs.sh'"
tmux -L hvbench wait-for hvbench-done
tmux -L hvbench kill-server 2>/dev/null || true
read -r term_median term_cpu < <(stats "$dir/terminal.txt")
read -r head_median head_cpu < <(stats "$dir/headless.txt")

echo
echo "HVDETAIL.DAT with 1,000,000 records, $runs runs each (details in $dir)"
echo "  nproc $(nproc); load average $load_before before the timed runs, $(cut -d' ' -f1-3 /proc/loadavg) after"
printf '  hvtool demo:                      %s\n' "$(sed 's/^.*: //' "$dir/demo-1000000.txt")"
printf '  hvexport, headless:               %.3f s +- %.3f (processor time %.3f s)\n' \
  "$export_mean" "$export_sd" "$export_cpu"
printf '  baseline (SQLite and snprintf):   %.3f s +- %.3f (processor time %.3f s)\n' \
  "$base_mean" "$base_sd" "$base_cpu"
awk -v e="$export_mean" -v b="$base_mean" 'BEGIN {printf "  hvexport / baseline:              %.2f (%.0f and %.0f records a second)\n", e / b, 1e6 / e, 1e6 / b}'
printf '  plain table baseline:             %.3f s +- %.3f (processor time %.3f s)\n' "$plain_mean" "$plain_sd" "$plain_cpu"
awk -v e="$export_mean" -v b="$plain_mean" 'BEGIN {printf "  hvexport / plain table baseline:  %.2f\n", e / b}'
for j in "${jobs_list[@]}"; do
  awk -v j="$j" -v m="$(mean "jobs-$j")" -v s="$(sd "jobs-$j")" -v c="$(cpu "jobs-$j")" -v b="$base_mean" -v p="$plain_mean" \
    'BEGIN {printf "  HV_EXPORT_JOBS=%s:                 %.3f s +- %.3f (processor time %.3f s), / baseline %.2f, / plain %.2f\n", j, m, s, c, m / b, m / p}'
done
printf '  peak RSS of hvexport:             %s MiB at 100,000 records, %s MiB at 1,000,000\n' "$(mib "$rss_small")" "$(mib "$rss_big")"
printf '  peak RSS of hvexport by jobs:     %s MiB (HV_EXPORT_JOBS %s) at 1,000,000\n' \
  "$(for r in "${rss_jobs[@]}"; do printf '%s ' "$(mib "$r")"; done)" "${jobs_list[*]}"
printf '  peak RSS of the baseline:         %s MiB at 1,000,000\n' "$(mib "$rss_base")"
awk -v t="$term_median" -v h="$head_median" -v tc="$term_cpu" -v hc="$head_cpu" 'BEGIN {
  printf "  on a terminal / headless:         %.3f s / %.3f s (medians), %+.1f%%\n", t, h, (t / h - 1) * 100
  printf "    processor time:                 %.3f s / %.3f s, %+.1f%%\n", tc, hc, (tc / hc - 1) * 100}'

# hvbench: the genuine walk beside the engine's walk, the bulk load beside a
# plain table's insert (1,000,000 records; files kept under $TMPDIR/hvbench-*).
# The walks are compared on medians of five repetitions taken in random
# turns, so that a change in the machine's speed meets them alike.
if [[ "${HV_BENCH_HVBENCH:-1}" != 0 ]]; then
  echo
  echo "hvbench (nproc $(nproc), load average $(cut -d' ' -f1-3 /proc/loadavg))"
  "$hvbench" --benchmark_filter='GenuineOpenAndWalkKey0|EngineWalkKey0' \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '^(Genuine|Engine).*_median'
  "$hvbench" --benchmark_filter='EngineBulkLoad|PlainTableBulkInsert' \
    2>/dev/null | grep -E '^(Engine|Plain)'
fi
