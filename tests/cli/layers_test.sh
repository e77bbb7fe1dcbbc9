#!/usr/bin/env bash
# The library's layers as the compiler sees them: with a layer's include view,
# its own headers and those of the layers below it compile, and a header of
# a layer above it or beside it is not found. And as the sources say: no file
# of the library, its internal headers included, nor of the programs includes
# a header of a layer above its own (the programs' shared code in
# prog/common none of a program's own, the library none of the programs').
#   usage: layers_test.sh CXX LAYER_VIEWS_DIR SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cxx=$1
views=$2
source_dir=$3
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

# included_layers FILE: for each quoted include, "public:io" for
# "pairscore/io/log.h", "io" for an internal header such as "io/processor.h",
# "common" for "common/messages.h", "." for a file beside FILE and "missing"
# for a name without a folder that is not beside it.
included_layers() {
  local name
  sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/p' "$1" | while read -r name; do
    case $name in
      pairscore/pairscore.h) echo public:all ;;
      pairscore/*/*) name=${name#pairscore/}; echo "public:${name%%/*}" ;;
      */*) echo "${name%%/*}" ;;
      *) if [[ -e $(dirname "$1")/$name ]]; then echo .; else echo missing; fi ;;
    esac
  done | sort -u
}
# may_include FILE LAYERS...: every include of FILE is one of LAYERS (as
# included_layers names them) or a file beside it.
may_include() {
  local file=$1
  shift
  local layer bad=""
  for layer in $(included_layers "$file"); do
    [[ $layer == . || " $* " == *" $layer "* ]] || bad="$bad $layer"
  done
  [[ -z $bad ]] || echo "  $file includes what it may not:$bad"
  [[ -z $bad ]]
}
public() { local layer; for layer in "$@"; do printf 'public:%s ' "$layer"; done; }
cd "$source_dir" || exit 1
for entry in "${allowed[@]}"; do
  layer=${entry%%:*}
  for file in include/pairscore/"$layer"/* src/"$layer"/*; do
    check "$file stays within $layer and below" may_include "$file" ${entry#*:} $(public ${entry#*:})
  done
done
# Above the library: its public headers only.
library="$(public io chemistry potential structure scoring) public:all"
for file in prog/common/*; do
  check "$file includes only the library's public headers and prog/common" may_include "$file" $library common
done
for file in prog/*/*.cpp prog/*/*.h; do
  [[ $file == prog/common/* ]] && continue
  check "$file includes only the library's public headers, prog/common and its own folder" may_include "$file" $library common
done
for file in python/*.cpp python/*.h; do
  check "$file includes only the library's public headers and its own folder" may_include "$file" $library
done
finish
