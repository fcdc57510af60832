#!/usr/bin/env bash
# `make run` in a clean copy of the sources (the files git tracks, as they
# stand in the working tree): it builds the terfld target and nothing else,
# no test program and no Python module, and its standard output is the
# listing of examples/default.deck alone.
# Usage: make_run_builds_the_program_alone.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
git -C "$source_dir" rev-parse --git-dir > /dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/terfld
mkdir "$copy"
git -C "$source_dir" ls-files -z | (cd "$source_dir" && xargs -0 cp --parents -t "$copy" 2>/dev/null || true)

(cd "$copy" && make run) > "$work/out" 2> "$work/err" || { echo "make run failed:"; tail -20 "$work/err"; exit 1; }

status=0
fail() { echo "$1"; status=1; }
cmp -s "$work/out" "$source_dir/tests/optics/expected/default.lst" ||
  fail "standard output is not the listing of examples/default.deck alone"
[ -x "$copy/build/terfld" ] || fail "no build/terfld"
others=$(find "$copy/build" -type f \( -name '*_tests' -o -name '_terfld*.so' -o -name 'terfld_bench' \) | sed "s|$copy/||")
[ -z "$others" ] || fail "built besides the program: $others"
[ $status -eq 0 ] && echo "make run built build/terfld alone and printed the listing"
exit $status
