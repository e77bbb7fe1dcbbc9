#!/usr/bin/env bash
# Derives the shipped potentials from the training structures with pairscore-count:
# data/ (kivex.1 and residue-stats.txt; the classic form), data/refined/ (kivex.1,
# form.txt and residue-stats.txt: minimum separation 3, cut-off 12 A, pseudocount 1)
# and data/ranking/ (minimum separation 2, cut-off 12 A, pseudocount 1, and the
# burial, orientation and local terms with the weights that evaluate-potential
# chose on server models: kivex.1, form.txt, residue-stats.txt and the terms'
# counts).
#   usage: tools/rebuild-potential.sh [OUTPUT_DIR] [TRAIN_DIR] [PROGRAM_DIR]
# Run from the repository root after building; the defaults rebuild the shipped files.
set -euo pipefail
output=${1:-data}
train=${2:-../shared/structures/train}
programs=${3:-./build}
mkdir -p "$output/refined" "$output/ranking"
count() { find "$train" -maxdepth 1 -type f -print0 | xargs -0 "$programs/pairscore-count" -k data/amino.dat "$@"; }
count --residue-stats -o "$output/kivex.1"
count --residue-stats --min-separation 3 --max-distance 12 --pseudocount 1 -o "$output/refined/kivex.1"
count --residue-stats --min-separation 2 --max-distance 12 --pseudocount 1 \
  --burial-weight 2.5 --orientation-weight 10 --local-weight 28 -o "$output/ranking/kivex.1"
