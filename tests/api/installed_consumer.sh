#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds the consumer program against
# it once through find_package and once through pkg-config, and compares the
# rows each prints with the command's CSV for the same deck (receiver and
# transmitter height, method, distance, field, loss).
# Usage: installed_consumer.sh CMAKE BUILD_DIR CONSUMER_DIR TERFLD DECK CXX "CXXFLAGS"
set -euo pipefail
cmake=$1 build=$2 consumer=$3 terfld=$4 deck=$5 cxx=$6 flags=${7:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
"$terfld" --csv "$work/rows.csv" < "$deck" > /dev/null
tail -n +2 "$work/rows.csv" | cut -d, -f6-11 > "$work/expected"

"$cmake" -S "$consumer" -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
"$cmake" --build "$work/with-cmake" >/dev/null
"$work/with-cmake/consumer" > "$work/from-cmake"

read -r -a pc_flags <<<"$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs terfld)"
read -r -a extra <<<"$flags"
"$cxx" -std=c++17 "${extra[@]}" "$consumer/consumer.cpp" "${pc_flags[@]}" -o "$work/consumer-pc"
"$work/consumer-pc" > "$work/from-pkg-config"

status=0
for built in from-cmake from-pkg-config; do
  if cmp -s "$work/expected" "$work/$built"; then
    echo "$built: $(wc -l < "$work/$built") rows, the same as the CSV"
  else
    echo "$built: the rows differ from the CSV"; diff "$work/expected" "$work/$built" | head; status=1
  fi
done
[ -s "$work/expected" ] || { echo "the CSV has no rows"; status=1; }
exit $status
