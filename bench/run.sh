#!/usr/bin/env bash
# Times the benchmark decks as whole processes (deck on standard input,
# listing thrown away), beside the same decks run by the program as it stood
# at the base commit, built here from the repository's history: for each
# case the median of the runs (after one warm-up run) of both programs,
# timed in turns, the ratio of the medians, and the instructions of one run
# of each (valgrind's callgrind, which does not depend on the load of the
# machine). Then --jobs 8 against one thread on the 20 x 20 linear grid and
# on the deck of 32 runs, with the machine's load at the time, and what making and waking a thread costs;
# a deck of STOP started without a shell, beside processes that do nothing
# (the floor under every whole-process time here); and the in-process
# benchmarks, with the profile-term counts of the mode set-up and of the
# elevated terminals; and terfld.sweep() from Python on 8 threads against one.
# Usage: bench/run.sh BUILD_DIR (holding terfld and
# bench/terfld_bench, built Release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
exe=$build/terfld
runs=${BENCH_RUNS:-11}
base_commit=840f7b9

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# hyperfine (Debian's package) when it can be had, otherwise a timing loop;
# valgrind for the instruction counts, otherwise none.
for tool in hyperfine valgrind; do
  if ! command -v $tool >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $tool \
      >/dev/null 2>&1 || echo "$tool not available" >&2
  fi
done

# The base program, built once from the commit's own sources.
base_exe=""
if git rev-parse --verify -q "$base_commit^{commit}" >/dev/null; then
  base_src=$build/base-src
  if [ ! -x "$build/base/terfld" ]; then
    rm -rf "$base_src" && mkdir -p "$base_src"
    git archive "$base_commit" | tar -x -C "$base_src"
    cmake -S "$base_src" -B "$build/base" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build/base" -j "$(nproc)" --target terfld >/dev/null
  fi
  base_exe=$build/base/terfld
else
  echo "commit $base_commit is not in this repository: no comparison with it" >&2
fi

# Median, minimum and maximum of the run times of each shell command given,
# in seconds, one line per command; with several, hyperfine times them in
# turns, so that a change of the machine's load falls on all of them.
# hyperfine subtracts the start-up time of its shell (below 5 ms it warns that
# this nears the precision of the subtraction; the warning is not shown); the
# loop includes it.
times_of() {
  if command -v hyperfine >/dev/null 2>&1; then
    local csv
    csv=$(mktemp)
    hyperfine --style none --warmup 1 --runs $runs --export-csv "$csv" "$@" >/dev/null 2>&1
    # columns: command, mean, stddev, median, user, system, min, max
    awk -F, 'NR > 1 {print $4, $7, $8}' "$csv"
    rm -f "$csv"
    return
  fi
  local command
  for command in "$@"; do
    sh -c "$command" >/dev/null
    local t=()
    for _ in $(seq $runs); do
      local start end
      start=$(date +%s%N)
      sh -c "$command" >/dev/null
      end=$(date +%s%N)
      t+=("$(( (end - start) / 1000 ))")
    done
    printf '%s\n' "${t[@]}" | sort -n |
      awk '{v[NR]=$1/1e6} END {print v[int((NR+1)/2)], v[1], v[NR]}'
  done
}

# The instructions of one whole run of a deck.
instructions_of() {
  local program=$1 deck=$2
  command -v valgrind >/dev/null 2>&1 || { echo -; return; }
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" < "$deck" 2>&1 >/dev/null |
    awk '/Collected :/ {print $4}'
}

# case, deck, and what it must meet: a time (s), a ratio to the base (x), or nothing.
cases=(
  "1 default                0.010"
  "2 mode_setup             -"
  "3 curve_family           0.300"
  "4 height_grid            0.300"
  "5 elevated               3.000"
  "6 grid_land_v_linear     3.5x"
  "7 grid_land_v_geometric  3.5x"
  "8 grid_sea_v_geometric   3.5x"
  "9 grid_land_h_geometric  3.5x"
  "10 stop                  -"
  "11 table_10000           0.010"
)
echo "terfld, whole process, median of $runs runs ($(nproc) cores, $(date +%Y-%m-%d), load average"
echo "$(cut -d' ' -f1-3 /proc/loadavg)); base: the program of commit $base_commit, timed in turns with it"
printf '%-4s %-22s %10s %10s %10s %10s %7s %15s %15s  %s\n' case deck median min max \
  "base" ratio instructions "base instr." target
for c in "${cases[@]}"; do
  read -r n name target <<<"$c"
  deck=bench/decks/$name.deck
  instr=$(instructions_of "$exe" "$deck")
  base_median=- ratio=- base_instr=-
  if [ -n "$base_exe" ]; then
    { read -r median min max; read -r base_time _ _; } < <(times_of "$exe < $deck" "$base_exe < $deck")
    base_median=$(awk -v b="$base_time" 'BEGIN {printf "%.4fs", b}')
    base_instr=$(instructions_of "$base_exe" "$deck")
    ratio=$(awk -v b="$base_time" -v m="$median" 'BEGIN {printf "%.2f", b / m}')
  else
    read -r median min max < <(times_of "$exe < $deck")
  fi
  verdict=""
  case $target in
    -) ;;
    *x) [ "$ratio" != - ] && verdict=$(awk -v r="$ratio" -v t="${target%x}" \
          'BEGIN {print (r >= t ? "met" : "MISSED")}') ;;
    *) verdict=$(awk -v m="$median" -v t="$target" 'BEGIN {print (m < t ? "met" : "MISSED")}') ;;
  esac
  printf '%-4s %-22s %9.4fs %9.4fs %9.4fs %10s %7s %15s %15s  %s %s\n' "$n" "$name" "$median" \
    "$min" "$max" "$base_median" "$ratio" "$instr" "$base_instr" "${target/#-/}" "$verdict"
done

echo
# --jobs 8 against one thread on a deck, to be at least TARGET times faster
# on a machine of 8 cores or more: the linear grid (one run of 400 pairs) and
# the deck of 32 runs of 100 pairs each. What else runs on the machine
# decides what 8 threads get, hence the load beside it.
jobs_against_one() {
  local name=$1 target=$2 deck=bench/decks/$1.deck one eight
  { read -r one _ _; read -r eight _ _; } < <(times_of "$exe --jobs 1 < $deck" "$exe --jobs 8 < $deck")
  echo "--jobs on $name ($(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  awk -v a="$one" -v b="$eight" -v t="$target" 'BEGIN {
    printf "  --jobs 1 %.4fs   --jobs 8 %.4fs   ratio %.2f  (target %dx, on 8 cores or more: %s)\n",
           a, b, a / b, t, (a / b >= t ? "met" : "MISSED") }'
}
jobs_against_one grid_land_v_linear 4
jobs_against_one many_runs 6

# What a thread costs here: made, running, and woken from sleep. The
# helpers of --jobs are made while the deck is read and the modes are set up,
# and sleep between the steps of a run.
cc -O2 -Wall -Wextra -Werror -pthread bench/thread_start.c -o "$build/thread_start"
echo "a thread on this machine, 100 times one at a time:"
"$build/thread_start" 100

# A deck of STOP alone, to end in under 1 ms, beside what starting and
# ending any process costs here: a C program and a C++ program with the C++
# streams that do nothing, both statically linked like terfld. At a
# millisecond the start of a shell and its subtraction (hyperfine, above)
# are as large as what is measured, so these are started directly, in turns.
cc -O2 -Wall -Wextra -Werror bench/process_time.c -o "$build/process_time"
echo 'int main(void) { return 0; }' >"$build/floor.c"
printf '#include <iostream>\nint main() { return 0; }\n' >"$build/floor.cpp"
floors=()
cc -O2 -static "$build/floor.c" -o "$build/floor" 2>/dev/null && floors+=("$build/floor")
c++ -O2 -static "$build/floor.cpp" -o "$build/floor_cxx" 2>/dev/null && floors+=("$build/floor_cxx")
programs=("$exe" ${base_exe:+"$base_exe"} "${floors[@]}")
echo "stop, started without a shell, median of 500 runs in turns (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
"$build/process_time" 500 bench/decks/stop.deck "${programs[@]}" |
  paste -d' ' <(printf '%s\n' "${programs[@]}") - |
  awk 'NR == 1 {verdict = ($2 < 0.001 ? "met" : "MISSED")}
       {printf "  %-28s median %.4fs  min %.4fs\n", $1, $2, $3}
       END {printf "  terfld: target under 0.001s: %s\n", verdict}'

# terfld.sweep() from Python: 32 frequencies on 8 threads against one, and the
# coverage maps on threads and on Dask workers (bench/coverage_bench.py), with
# the module of the usual build (make python) when there is one.
if [ -f build/python/terfld/__init__.py ]; then
  echo
  PYTHONPATH=build/python /usr/bin/python3 bench/python_sweep.py 11
  echo
  PYTHONPATH=build/python /usr/bin/python3 bench/coverage_bench.py
fi

echo
echo "in-process (each run from an empty table of recent profile evaluations):"
"$build/bench/terfld_bench" --benchmark_min_warmup_time=0.2
