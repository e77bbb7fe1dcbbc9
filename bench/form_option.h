#pragma once
// The --form S,D,L option of the evaluation programs: a potential form given
// as its minimum separation, cut-off and pseudocount, each checked as a
// form file's value is.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "pairscore/potential/potential_form.h"

namespace pairscore::bench {

inline PotentialForm parse_form_option(const char* program, const std::string& text) {
  PotentialForm form;
  const std::size_t first = text.find(','), second = first == std::string::npos ? first : text.find(',', first + 1);
  if (first == std::string::npos || second == std::string::npos) {
    std::fprintf(stderr, "%s: --form wants S,D,L (e.g. 3,12,1), not %s\n", program, text.c_str());
    std::exit(1);
  }
  for (const auto& [key, value] : {std::pair{"min-separation", text.substr(0, first)},
                                   std::pair{"max-distance", text.substr(first + 1, second - first - 1)},
                                   std::pair{"pseudocount", text.substr(second + 1)}})
    if (const std::string problem = set_form_value(form, key, value); !problem.empty()) {
      std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
      std::exit(1);
    }
  return form;
}

}  // namespace pairscore::bench
