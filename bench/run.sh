#!/usr/bin/env bash
# Times the five benchmark decks as whole processes (deck on standard input,
# listing thrown away): the median, fastest and slowest of 5 runs after one
# warm-up run, against the target of each case. Then the in-process
# benchmarks, with the profile-term counts of the mode set-up and of the
# elevated terminals. Usage: bench/run.sh BUILD_DIR (holding terfld and
# bench/terfld_bench, built Release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
exe=$build/terfld
runs=5

# hyperfine (Debian's package) when it can be had; otherwise a timing loop.
if ! command -v hyperfine >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends hyperfine \
    >/dev/null 2>&1 || echo "hyperfine not available: timing with a shell loop" >&2
fi

# Median, minimum and maximum of the run times of a deck, in seconds.
# hyperfine subtracts the start-up time of its shell (below 5 ms it warns that
# this nears the precision of the subtraction; the warning is not shown); the
# loop includes it.
times_of() {
  local deck=$1
  if command -v hyperfine >/dev/null 2>&1; then
    local csv
    csv=$(mktemp)
    hyperfine --style none --warmup 1 --runs $runs --export-csv "$csv" "$exe < $deck" \
      >/dev/null 2>&1
    # columns: command, mean, stddev, median, user, system, min, max
    awk -F, 'NR == 2 {print $4, $7, $8}' "$csv"
    rm -f "$csv"
  else
    "$exe" < "$deck" >/dev/null
    local t=()
    for _ in $(seq $runs); do
      local start end
      start=$(date +%s%N)
      "$exe" < "$deck" >/dev/null
      end=$(date +%s%N)
      t+=("$(( (end - start) / 1000 ))")
    done
    printf '%s\n' "${t[@]}" | sort -n |
      awk '{v[NR]=$1/1e6} END {print v[int((NR+1)/2)], v[1], v[NR]}'
  fi
}

cases=(
  "1 default      0.010"
  "2 mode_setup   -"
  "3 curve_family 0.300"
  "4 height_grid  0.300"
  "5 elevated     3.000"
)
echo "terfld, whole process, median of $runs runs ($(nproc) cores, $(date +%Y-%m-%d))"
printf '%-4s %-14s %10s %10s %10s %9s  %s\n' case deck median min max target ""
for c in "${cases[@]}"; do
  read -r n name target <<<"$c"
  read -r median min max < <(times_of "bench/decks/$name.deck")
  verdict=""
  if [ "$target" != "-" ]; then
    verdict=$(awk -v m="$median" -v t="$target" 'BEGIN {print (m < t ? "met" : "MISSED")}')
  fi
  printf '%-4s %-14s %9.4fs %9.4fs %9.4fs %9s  %s\n' "$n" "$name" "$median" "$min" "$max" \
    "${target/#-/}" "$verdict"
done

echo
echo "in-process (each run from an empty table of recent profile evaluations):"
"$build/bench/terfld_bench" --benchmark_min_warmup_time=0.2
