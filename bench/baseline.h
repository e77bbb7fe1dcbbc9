#pragma once
// What the speed figures are measured against: the plain reference checked
// against the rules written literally, and the floor of start-up.
#include <string>
#include <utility>
#include <vector>

namespace pairscore::bench {

// Start-up and each set of PDB files (name, files) read and scored, in this
// process, by the literal rules and by the plain reference; the totals must
// agree bit for bit. False when they do not.
bool plain_against_literal(const std::string& datadir, const std::vector<std::pair<std::string, std::vector<std::string>>>& sets,
                           int repeats);

// The floor of start-up on this machine (the count file's bytes read, its
// numbers parsed, one logarithm per cell) beside the library's whole
// start-up in this process; returns the floor in seconds.
double startup_floor(const std::string& datadir, int repeats);

}  // namespace pairscore::bench
