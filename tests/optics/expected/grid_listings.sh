#!/usr/bin/env bash
# The full listings and CSV files of the four 20 x 20 grid decks as the
# program of COMMIT prints them, with their SHA-256 digests: the recordings
# that tests/optics/recorded_listings_test.cpp holds as digests only (each
# listing is about 2.8 MB). Usage:
#   tests/optics/expected/grid_listings.sh [COMMIT] [OUT_DIR]
# COMMIT defaults to 0c6ce0d, the commit they were recorded from; OUT_DIR to
# grid-listings/ in the current folder. Builds COMMIT in a scratch folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
commit=${1:-0c6ce0d}
out=$(mkdir -p "${2:-grid-listings}" && cd "${2:-grid-listings}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git -C "$root" archive "$commit" | tar -x -C "$scratch"
cmake -S "$scratch" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$scratch/build" -j 8 --target terfld >/dev/null
for deck in "$root"/bench/decks/grid_*.deck; do
  name=$(basename "$deck" .deck)
  "$scratch/build/terfld" --csv "$out/$name.csv" < "$deck" > "$out/$name.lst"
done
(cd "$out" && sha256sum grid_*.lst grid_*.csv | tee SHA256SUMS)
