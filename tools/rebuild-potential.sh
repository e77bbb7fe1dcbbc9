#!/usr/bin/env bash
# Derives data/kivex.1 from the training structures with pairscore-count.
#   usage: tools/rebuild-potential.sh [OUTPUT] [TRAIN_DIR]
# Run from the repository root after building; the defaults rebuild the shipped file.
set -euo pipefail
output=${1:-data/kivex.1}
train=${2:-../shared/structures/train}
find "$train" -maxdepth 1 -type f -print0 | xargs -0 ./build/pairscore-count -k data/amino.dat -o "$output"
