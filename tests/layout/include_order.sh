#!/usr/bin/env bash
# The folders of src/ stand in layers; a file may include files of its own
# folder and of the folders below it, never of one above. Prints every
# include that breaks the order and fails when there is one.
set -euo pipefail
src=${1:?usage: include_order.sh SRC_DIR}
layers=(common listing modes "residue nearzone" optics field driver input api "cli python")

rank_of() {
  local i
  for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
      [ "$folder" = "$1" ] && { echo "$i"; return; }
    done
  done
  echo -1
}

faults=0
while IFS= read -r file; do
  own=${file#"$src"/}
  own=${own%%/*}
  own_rank=$(rank_of "$own")
  if [ "$own_rank" -lt 0 ]; then
    echo "$file: folder '$own' has no place in the layers"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r included; do
    folder=${included%%/*}
    [ "$folder" = "$included" ] && continue  # a file of the same folder, named bare
    rank=$(rank_of "$folder")
    [ "$rank" -lt 0 ] && continue             # not a folder of src/
    if [ "$rank" -gt "$own_rank" ] || { [ "$rank" -eq "$own_rank" ] && [ "$folder" != "$own" ]; }; then
      echo "$file includes $included, from a folder that does not stand below '$own'"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)
[ "$faults" -eq 0 ] && echo "every include stands below its file's folder"
[ "$faults" -eq 0 ]
