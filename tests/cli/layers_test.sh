#!/usr/bin/env bash
# The library's layers as the compiler sees them: with a layer's include view,
# its own headers and those of the layers below it compile, and a header of
# a layer above it or beside it is not found.
#   usage: layers_test.sh CXX LAYER_VIEWS_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cxx=$1
views=$2
header() {  # one public header of a layer
  case $1 in
    io) echo pairscore/io/log.h ;;
    chemistry) echo pairscore/chemistry/residue_table.h ;;
    potential) echo pairscore/potential/potential.h ;;
    structure) echo pairscore/structure/structure.h ;;
    scoring) echo pairscore/scoring/scorer.h ;;
  esac
}
compiles() {  # compiles LAYER HEADER
  printf '#include "%s"\n' "$2" | "$cxx" -std=c++20 -fsyntax-only -I "$views/$1" -x c++ - 2>/dev/null
}
fails_to_compile() { ! compiles "$@"; }
# layer: the layers it may use
allowed=("io:io" "chemistry:io chemistry" "potential:io chemistry potential" "structure:io chemistry structure"
         "scoring:io chemistry potential structure scoring")
for entry in "${allowed[@]}"; do
  layer=${entry%%:*}
  for other in io chemistry potential structure scoring; do
    if [[ " ${entry#*:} " == *" $other "* ]]; then
      check "$layer may include $other" compiles "$layer" "$(header "$other")"
    else
      check "$layer cannot include $other" fails_to_compile "$layer" "$(header "$other")"
    fi
  done
done
finish
