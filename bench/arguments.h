#pragma once
// The bench programs' command lines: each argument in turn, and the value
// after an option that takes one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pairscore::bench {

class Arguments {
 public:
  Arguments(int argc, char** argv, const char* program) : argc_(argc), argv_(argv), program_(program) {}

  // The next argument into `arg`; false after the last.
  bool next(std::string& arg) {
    if (++at_ >= argc_) return false;
    arg = current_ = argv_[at_];
    return true;
  }
  // The value of the option just read; a missing one ends the program.
  std::string value() {
    if (at_ + 1 >= argc_) {
      std::fprintf(stderr, "%s: %s needs a value\n", program_, current_.c_str());
      std::exit(1);
    }
    return argv_[++at_];
  }
  // The value as a whole number of at least `least`.
  int number(int least) { return std::max(least, std::atoi(value().c_str())); }

 private:
  int argc_;
  char** argv_;
  const char* program_;
  int at_ = 0;
  std::string current_;
};

}  // namespace pairscore::bench
