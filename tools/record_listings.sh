#!/usr/bin/env bash
# Records again the listings that the tests hold as regression guards, from
# the program in BUILD (default build/): the example decks' reviewed listings
# (tests/optics/expected/NAME.lst), the benchmark and print-level decks'
# listings (tests/optics/expected/bench/NAME.lst), and the SHA-256 digests of
# the benchmark decks' listings and CSV files, which it writes into
# tests/optics/recorded_listings_test.cpp. For a change that is meant to
# change printed values; review the differences (git diff) before committing.
# A deck whose run ends with a status other than 0 is recorded all the same:
# the tests that read the recordings also check the status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build}/terfld
expected=$root/tests/optics/expected
for deck in "$root"/examples/*.deck; do
  name=$(basename "$deck" .deck)
  "$exe" < "$deck" > "$expected/$name.lst" || true
done
for name in default mode_setup curve_family height_grid elevated; do
  "$exe" < "$root/bench/decks/$name.deck" > "$expected/bench/$name.lst" || true
done
for name in debug_default debug_rays; do
  "$exe" < "$expected/bench/$name.deck" > "$expected/bench/$name.lst" || true
done
test_file=$root/tests/optics/recorded_listings_test.cpp
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for deck in "$root"/bench/decks/*.deck; do
  name=$(basename "$deck" .deck)
  grep -q "{\"$name\"," "$test_file" || continue
  "$exe" --csv "$scratch/$name.csv" < "$deck" > "$scratch/$name.lst" || true
  listing=$(sha256sum < "$scratch/$name.lst" | cut -d' ' -f1)
  csv=$(sha256sum < "$scratch/$name.csv" | cut -d' ' -f1)
  # The entry of the deck in kDigests: {"NAME", LISTING or nullptr, "CSV"}.
  python3 - "$test_file" "$name" "$listing" "$csv" <<'PY'
import re, sys
path, name, listing, csv = sys.argv[1:]
text = open(path).read()
pattern = re.compile(r'(\{"' + re.escape(name) + r'", )(nullptr|"[0-9a-f]{64}")(,\s*)"[0-9a-f]{64}"')
def entry(m):
    first = m.group(2) if m.group(2) == 'nullptr' else '"' + listing + '"'
    return m.group(1) + first + m.group(3) + '"' + csv + '"'
text, count = pattern.subn(entry, text)
if count != 1:
    sys.exit(f"no digest entry for {name}")
open(path, 'w').write(text)
PY
done
