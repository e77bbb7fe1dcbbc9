#pragma once
// What one thread of a companion tool reads and scores its files with.
#include "common/input_files.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

struct FileWorker {
  InputFiles inputs;
  Scorer scorer;
  Structure structure;
};

}  // namespace pairscore
