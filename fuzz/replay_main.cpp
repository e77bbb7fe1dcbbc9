// A fuzz target as a plain program, for the test suite: each file named,
// then MUTANTS variants of it (bytes replaced by the characters that matter
// to the formats, inserted, deleted, lines repeated), from a fixed seed so
// that every run tries the same inputs. A failed invariant aborts.
//   usage: TARGET-replay MUTANTS FILE...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string mutant(std::string text, std::mt19937& random) {
  static const std::string Significant = " \t\r\n'\";_#$.?-0123456789ADLSaeloptd";
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int k = 0; k < edits && !text.empty(); ++k) {
    const std::size_t at = random() % text.size();
    const char c = random() % 8 == 0 ? static_cast<char>(random() % 256) : Significant[random() % Significant.size()];
    switch (random() % 4) {
      case 0: text[at] = c; break;
      case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
      case 2: text.erase(at, 1 + random() % 3); break;
      default: {
        const std::size_t begin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        const std::size_t end = text.find('\n', at);
        text.insert(begin, text.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin));
      }
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MUTANTS FILE...\n", argv[0]);
    return 2;
  }
  const int mutants = std::atoi(argv[1]);
  std::mt19937 random(20261217);
  for (int k = 2; k < argc; ++k) {
    std::ifstream in(argv[k], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[k]);
      return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run(text);
    for (int m = 0; m < mutants; ++m) run(mutant(text, random));
  }
  std::printf("%d files, %d variants each: no invariant failed\n", argc - 2, mutants);
  return 0;
}
