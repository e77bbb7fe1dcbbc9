/*
 * Times two implementations of the same scoring and checks that their totals match, then times
 * start-up beside a floor built from its bare work. In the comparison, the start-up timings come
 * first because they also fill the tables that the scoring passes use. Each pass leaves one total
 * per file, and these are compared after the timing. The floor works in stages, the bytes feeding
 * the parser and the parsed numbers feeding the logarithms, so their order is fixed.
 */
#include "baseline.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "literal.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/potential.h"
#include "plain.h"
#include "timing.h"

namespace pairscore::bench {

namespace {

// Times arrive in seconds and are printed in milliseconds; a ratio above 1 means plain is faster.
// The flag allows 5% of noise: against a literal 10 ms, a plain 10.4 ms passes and 10.6 ms is
// flagged.
void report_against_literal(const std::string& what, double plain, double literal) {
  std::printf("%-52s plain %10.3f ms   literal %10.3f ms   literal/plain %5.2f%s\n", what.c_str(), plain * 1e3,
              literal * 1e3, literal / plain, plain <= 1.05 * literal ? "" : "   PLAIN IS SLOWER");
}

}  // namespace

bool plain_against_literal(const std::string& datadir, const std::vector<std::pair<std::string, std::vector<std::string>>>& sets,
                           int repeats) {
  const std::string kind_map = datadir + "/amino.dat", counts = datadir + "/kivex.1";
  literal::Potential rules;
  KindMapTable kinds;
  // Static storage keeps the table off the stack.
  static PairPotentialTable potential;
  const double literal_start = median_seconds([&] { literal::load(kind_map, counts, rules); }, repeats);
  const double plain_start = median_seconds(
      [&] {
        kinds = read_kind_map(kind_map);
        plain::load_pair_potential(counts, kinds.nkind, true, potential);
      },
      repeats);
  report_against_literal("start-up, bundled potential", plain_start, literal_start);
  // A mismatch only clears this flag, so the remaining files and sets are still compared and
  // reported.
  bool agree = true;
  for (const auto& [what, files] : sets) {
    std::vector<double> literal_totals(files.size()), plain_totals(files.size());
    const double literal_time = median_seconds(
        [&] {
          for (std::size_t k = 0; k < files.size(); ++k) literal::score_file(files[k], rules, literal_totals[k]);
        },
        repeats);
    Structure s;
    const double plain_time = median_seconds(
        [&] {
          for (std::size_t k = 0; k < files.size(); ++k) {
            plain::read_structure(files[k], s);
            plain_totals[k] = plain::score(s, kinds, potential, 0);
          }
        },
        repeats);
    // Comparing bytes is stricter than ==: 0.0 and -0.0 count as different, while NaNs with the
    // same bits count as equal.
    for (std::size_t k = 0; k < files.size(); ++k)
      if (std::memcmp(&literal_totals[k], &plain_totals[k], sizeof(double)) != 0) {
        std::fprintf(stderr, "the literal rules and the plain reference differ on %s: %.17g %.17g\n", files[k].c_str(),
                     literal_totals[k], plain_totals[k]);
        agree = false;
      }
    report_against_literal(what + ", read and scored", plain_time, literal_time);
  }
  return agree;
}

double startup_floor(const std::string& datadir, int repeats) {
  const std::string counts = datadir + "/kivex.1";
  const KindMapTable kinds = read_kind_map(datadir + "/amino.dat");
  // The cast comes first so that the whole product is computed in std::size_t rather than int.
  const std::size_t cells = static_cast<std::size_t>(kinds.nkind) * kinds.nkind * DistanceBinCount;
  std::vector<double> numbers(cells);
  std::vector<float> energies(cells);
  // The volatile write gives the logarithm loop a visible result, so the compiler cannot drop it
  // as unused work.
  volatile float sink = 0;
  // The floor: every byte read, every number of the rows parsed (whole
  // numbers, as counts are), one logarithm for each cell; nothing checked,
  // nothing pooled.
  std::string bytes;
  const double read = median_seconds([&] { bytes = read_file_bytes(counts).value_or(""); }, repeats);
  const double parse = median_seconds(
      [&] {
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        std::size_t n = 0;
        while (p < end && n < cells) {
          if (*p == 'b') {  // a bin's header line
            // This stops on the newline itself, which the blank branch below then steps over; a
            // header with no newline ends the parse.
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!p) break;
            continue;
          }
          if (*p == ' ' || *p == '\n') {
            ++p;
            continue;
          }
          long long whole = 0;
          const auto [next, error] = std::from_chars(p, end, whole);
          double value = static_cast<double>(whole);
          // The number is read again from its start when the integer parse fails or stops at a
          // fraction or exponent: 12.5 first gives 12, then 12.5.
          if (error != std::errc() || (next < end && (*next == '.' || *next == 'e'))) p = std::from_chars(p, end, value).ptr;
          else p = next;
          numbers[n++] = value;
        }
      },
      repeats);
  const double logs = median_seconds(
      [&] {
        // Adding 1 keeps the logarithm finite for a zero count.
        for (std::size_t k = 0; k < cells; ++k) energies[k] = static_cast<float>(-0.01 * std::log(numbers[k] + 1.0));
        sink = sink + energies[cells / 2];
      },
      repeats);
  // The kind map was read before the timing, so its cost is not in the floor.
  const double floor = read + parse + logs;
  std::printf("%-52s read %.3f ms + parse %.3f ms + %zu logs %.3f ms\n", "start-up floor", read * 1e3, parse * 1e3,
              cells, logs * 1e3);
  const double whole = median_seconds([&] { Potential::load_directory(datadir, true, Log::quiet()); }, repeats);
  std::printf("%-52s floor %8.3f ms   whole %8.3f ms   whole/floor %5.2f\n", "start-up in this process", floor * 1e3,
              whole * 1e3, whole / floor);
  return floor;
}

}  // namespace pairscore::bench
