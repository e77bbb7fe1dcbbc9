#!/usr/bin/env bash
# The README's recipe for deriving a potential, run as written on a fresh
# checkout: in a scratch directory that holds only the build, the data and a
# set of structures.
#   usage: readme_recipes_test.sh BUILD_DIR SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
cd "$work" || exit 1
ln -s "$build" build
cp -r "$source_dir/data" data
mkdir my_structures
cp "$source_dir"/examples/*.pdb my_structures/
cp "$source_dir/examples/native.pdb" model.pdb
recipe=$(readme_block "$source_dir/README.md" "To derive a potential from your own structures:")
check "the recipe is in the README" test -n "$recipe"
bash -e -c "$recipe" >out 2>err
check "the recipe runs as written" test $? = 0
# Four structures leave kind pairs without reference counts, so -inf is a fair total here.
check "and scores the model with the derived potential" grep -q -E '^model\.pdb (-?[0-9]+\.[0-9]{6}|-inf)$' out
check "with a potential of its own" test -s mydata/kivex.1 -a -s mydata/amino.dat
finish
