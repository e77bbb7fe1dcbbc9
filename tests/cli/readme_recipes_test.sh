#!/usr/bin/env bash
# The recipes of the README and doc/ run as written on a fresh checkout, in a scratch
# directory that holds only the build, the data and a set of structures:
# deriving a potential, the residues most out of place, the campaigns with
# xargs and GNU parallel (their exit statuses and warnings with an unreadable
# file among the models), and the table's filters in awk and pandas.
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
recipe=$(readme_block "$source_dir/doc/tools.md" "To derive a potential from your own structures:")
check "the recipe is in the README" test -n "$recipe"
bash -e -c "$recipe" >out 2>err
check "the recipe runs as written" test $? = 0
# Four structures leave kind pairs without reference counts, so -inf is a fair total here.
check "and scores the model with the derived potential" grep -q -E '^model\.pdb (-?[0-9]+\.[0-9]{6}|-inf)$' out
check "with a potential of its own" test -s mydata/kivex.1 -a -s mydata/amino.dat
# The quick start's totals are what the build prints.
quick=$(readme_block "$source_dir/README.md" "Build and score the bundled examples with the bundled potential")
check "the quick start scores the examples" grep -q '&& DATADIR=data ./build/pairscore examples/\*.pdb$' <<<"$quick"
(cd "$source_dir" && DATADIR=data "$build/pairscore" examples/*.pdb) >quick.out
check "and prints the totals the README shows" test "$(cat quick.out)" = \
  "$(readme_block "$source_dir/README.md" "It prints one total per file:")"

# The ten residues most out of place: the highest quality values first.
recipe=$(readme_block "$source_dir/doc/tools.md" "The ten residues most out of place, by their quality:")
check "the residues recipe is in the guide" grep -q '^pairscore-residues model.pdb' <<<"$recipe"
PATH=$build:$PATH DATADIR=data bash -c "$recipe" >worst 2>err
highest=$(DATADIR=data build/pairscore-residues model.pdb | tail -n +2 | cut -f10 | grep -v '^-$' | sort -g | tail -1)
check "it lists the highest quality first" test "$(head -1 worst | cut -f10)" = "$highest" -a "$(wc -l <worst)" = 10

# The campaigns: a file with nothing to score among the models.
mkdir models
cp "$source_dir"/examples/*.pdb models/
echo "notes, not a structure" >models/notes.pdb
recipe=$(readme_block "$source_dir/doc/campaigns.md" "so give each process many files rather than one:")
bash -c "$recipe"
check "xargs: its status is 123 when pairscore's is 2" test $? = 123
check "xargs: a line for every scored model" test "$(wc -l <scores.txt)" = 4
check "xargs: the warnings say which file" test "$(cat warnings.txt)" = "Warning, no ATOM records in file: models/notes.pdb"
check "grep lists them" test "$(readme_block "$source_dir/doc/campaigns.md" "the warnings say which files and why:")" = "grep '^Warning' warnings.txt"
if parallel --version 2>/dev/null | grep -q 'GNU parallel'; then
  recipe=$(readme_block "$source_dir/doc/campaigns.md" "keeping the input order:")
  bash -c "$recipe"
  check "GNU parallel: its status is the number of jobs that failed" test $? = 1
  check "GNU parallel: the same lines and warnings" test "$(wc -l <scores.txt)" = 4 -a -s warnings.txt
else
  echo "note: no GNU parallel; its recipe not run"
fi

recipe=$(readme_block "$source_dir/doc/campaigns.md" "with a few files per thread at most waiting for their turn:")
check "the threads recipe is in the README" grep -q -- '-j 0 -l -' <<<"$recipe"
bash -c "$recipe" 2>/dev/null
check "pairscore-table -j 0: status 2 for the file that is not a structure" test $? = 2
check "pairscore-table -j 0: the table of one thread" cmp -s table.tsv \
  <(find models -name '*.pdb' | DATADIR=data build/pairscore-table -l - 2>/dev/null)
check "pairscore-table -j 0: a header and a row per file" test "$(wc -l <table.tsv)" = 6

# The table's filters: awk, and pandas keeping the models with waters.
cp "$source_dir/examples/1ejg.pdb" models/with_waters.pdb
awk 'NR == 1, /^END/ { if (/^END/) exit; print } END {
  printf "HETATM 9001  O   HOH A 101       0.000   0.000   0.000  1.00  0.00           O\n"
  print "END" }' models/1ejg.pdb >models/with_waters.pdb
recipe=$(readme_block "$source_dir/doc/tools.md" "compares where the total cannot):")
PATH=$build:$PATH DATADIR=data bash -c "$recipe" >ranked 2>/dev/null
check "the awk filter ranks the complete models by total" test "$(cut -f1 ranked | head -1)" = "models/decoy1_8.pdb" -a \
  "$(grep -c '^models/' ranked)" = 5
if /usr/bin/python3 -c 'import pandas' 2>/dev/null; then
  /usr/bin/python3 -c "$(readme_block "$source_dir/doc/tools.md" "keeping the models whose only residues left out are")" >pandas.out
  check "the pandas filter keeps a model with waters" grep -q 'models/with_waters.pdb' pandas.out
  check "and drops the file that is not a structure" test "$(grep -c 'notes.pdb' pandas.out)" = 0
else
  echo "note: no pandas; its recipe not run"
fi
finish
