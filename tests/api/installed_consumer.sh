#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds the consumer program against
# it once through find_package and once through pkg-config, by the command
# line of the README as it stands there, and compares the rows each prints
# with the command's CSV for the same deck (receiver and transmitter height,
# method, distance, field, loss). The manual page must be installed too.
# Usage: installed_consumer.sh CMAKE BUILD_DIR CONSUMER_DIR TERFLD DECK CXX "CXXFLAGS"
set -euo pipefail
cmake=$1 build=$2 consumer=$3 terfld=$4 deck=$5 cxx=$6 flags=${7:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readme=$(dirname "$0")/../../README.md
# The README installs into $HOME/terfld.
prefix=$work/home/terfld

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
"$terfld" --csv "$work/rows.csv" < "$deck" > /dev/null
tail -n +2 "$work/rows.csv" | cut -d, -f6-11 > "$work/expected"

"$cmake" -S "$consumer" -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
"$cmake" --build "$work/with-cmake" >/dev/null
"$work/with-cmake/consumer" > "$work/from-cmake"

# The README's line, its compiler the one of this build with this build's
# flags (a sanitizer's), in a folder of its own holding app.cpp.
pc_line=$(grep -E '^    g\+\+ app\.cpp .*pkg-config --cflags --libs terfld' "$readme" | head -n 1)
[ -n "$pc_line" ] || { echo "the README has no pkg-config line"; exit 1; }
mkdir "$work/app"
cp "$consumer/consumer.cpp" "$work/app/app.cpp"
read -r -a extra <<<"$flags"
(
  cd "$work/app"
  export HOME=$work/home
  g++() { "$cxx" "${extra[@]}" "$@"; }
  eval "$pc_line"
)
"$work/app/app" > "$work/from-pkg-config"

status=0
# The header needs C++17, which a compiler of another default must be told.
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags terfld | grep -q -- '-std=c++17' ||
  { echo "terfld.pc does not ask for -std=c++17"; status=1; }
[ -f "$prefix/share/man/man1/terfld.1" ] || { echo "no manual page in share/man/man1"; status=1; }
for built in from-cmake from-pkg-config; do
  if cmp -s "$work/expected" "$work/$built"; then
    echo "$built: $(wc -l < "$work/$built") rows, the same as the CSV"
  else
    echo "$built: the rows differ from the CSV"; diff "$work/expected" "$work/$built" | head; status=1
  fi
done
[ -s "$work/expected" ] || { echo "the CSV has no rows"; status=1; }
exit $status
