#!/usr/bin/env bash
# hvtool salvage beside hvtool convert of the same undamaged genuine-layout
# file (100,000 and 1,000,000 records, write_genuine.cpp), in a release
# build: the median wall time of HV_BENCH_RUNS runs of each (taken in
# turns, each after a sync) and their peak resident memory (GNU time).
# Salvage should stay within 3 times convert, its memory flat.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release -DHV_BUILD_BENCH=ON >/dev/null
cmake --build --preset release -j4 --target hvtool write_genuine >/dev/null
tool="$PWD/build/release/src/apps/hvtool/hvtool"
writer="$PWD/build/release/bench/write_genuine"
dir="${HV_BENCH_DIR:-$PWD/build/bench}/salvage"
runs="${HV_BENCH_RUNS:-5}"
mkdir -p "$dir"
echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
for n in 100000 1000000; do
  src="$dir/GENUINE$n.DAT"
  [[ -f "$src" ]] || "$writer" "$src" "$n"
  : >"$dir/convert.times"
  : >"$dir/salvage.times"
  for ((i = 0; i < runs; i++)); do
    for what in convert salvage; do
      rm -f "$dir/NEW.DAT" "$dir/NEW.DAT.salvage.txt"
      sync
      if [[ $what == convert ]]; then
        /usr/bin/time -f "%e %M" -o "$dir/one" "$tool" convert "$src" "$dir/NEW.DAT" >/dev/null
      else
        /usr/bin/time -f "%e %M" -o "$dir/one" "$tool" salvage "$src" --output "$dir/NEW.DAT" \
          2>/dev/null
      fi
      cat "$dir/one" >>"$dir/$what.times"
    done
  done
  median() { sort -n "$1" | awk '{v[NR] = $1; m = $2 > m ? $2 : m} END {printf "%s s, peak %d KiB", v[int((NR + 1) / 2)], m}'; }
  c="$(median "$dir/convert.times")"
  s="$(median "$dir/salvage.times")"
  echo "$n records: convert $c; salvage $s"
  awk -v a="${c%% *}" -v b="${s%% *}" -v n="$n" 'BEGIN {printf "  %d records: salvage / convert = %.2f\n", n, b / a}'
done
rm -f "$dir/NEW.DAT" "$dir/NEW.DAT.salvage.txt" "$dir/one"
