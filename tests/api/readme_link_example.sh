#!/usr/bin/env bash
# The README's C++ example of a prepared link, as it stands there, built
# against this build's library and run: it prints its three rows (the
# flat-earth series at 10 km, the residue series beyond) and the service
# distance of 60 dB(uV/m), which the 10 kW of the example move out.
# Usage: readme_link_example.sh README LIBRARY INCLUDE_DIR CXX "CXXFLAGS"
set -euo pipefail
readme=$1 library=$2 include=$3 cxx=$4 flags=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk '/^### A prepared link: fields at any distances/ {in_section = 1}
     in_section && /^```cpp$/ {in_code = 1; next}
     in_code && /^```$/ {exit}
     in_code {print}' "$readme" > "$work/link.cpp"
[ -s "$work/link.cpp" ] || { echo "the README has no C++ example of a link"; exit 1; }
read -r -a extra <<<"$flags"
"$cxx" "${extra[@]}" -std=c++17 -I"$include" "$work/link.cpp" "$library" -lpthread -o "$work/link"
"$work/link" > "$work/out"
cat "$work/out"
grep -Eq '^F +10\.00 km' "$work/out"
grep -Eq '^R +500\.00 km' "$work/out"
grep -Eq '^60 dB\(uV/m\) reached out to [0-9]+\.[0-9]{3} km$' "$work/out"
