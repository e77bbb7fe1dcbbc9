/*
 * Reads, checks and writes the settings of a potential in two notations: a text of one key and
 * value per line, and a one-line summary of key=value items joined by semicolons. Both readers
 * hand their items to set_form_value, which holds the ranges and answers with a problem as text,
 * empty when the value was stored. parse_form throws that text with its line number, while
 * parse_form_summary returns it to the caller. Both writers leave out terms of weight 0.
 */
#include "pairscore/potential/potential_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pairscore/io/commented_lines.h"
#include "pairscore/io/number_parser.h"
#include "pairscore/io/number_text.h"
#include "pairscore/potential/potential_error.h"

namespace pairscore {

namespace {

constexpr std::string_view FormSyntax = "pairscore-form";
constexpr int FormVersion = 1;
constexpr int TermsFormVersion = 2;

// "burial-weight" -> (Burial, true), "local-pseudocount" -> (Local, false).
bool term_key(std::string_view key, std::size_t& term, bool& weight) {
  // Names are compared whole, so "burial" alone is no key. When nothing matches, term and weight
  // stay as the caller set them.
  for (std::size_t t = 0; t < TermNames.size(); ++t) {
    const std::string name(TermNames[t]);
    if (key == name + "-weight" || key == name + "-pseudocount") {
      term = t;
      weight = key == name + "-weight";
      return true;
    }
  }
  return false;
}

}  // namespace

std::string form_file_text(const PotentialForm& form) {
  // The version has to follow has_terms(), because parse_form refuses the keys of terms under
  // version 1.
  std::string text = std::string(FormSyntax) + " " + std::to_string(form.has_terms() ? TermsFormVersion : FormVersion) +
                     "\n" + "min-separation " + std::to_string(form.min_separation) + "\n" + "max-distance " +
                     shortest_text(form.max_distance) + "\n" + "pseudocount " + shortest_text(form.pseudocount) + "\n";
  for (std::size_t t = 0; t < TermNames.size(); ++t) {
    // The pseudocount goes with the weight: one set on a term of weight 0 is lost when the text is
    // read back.
    if (form.terms[t].weight == 0) continue;
    const std::string name(TermNames[t]);
    text += name + "-weight " + shortest_text(form.terms[t].weight) + "\n";
    text += name + "-pseudocount " + shortest_text(form.terms[t].pseudocount) + "\n";
  }
  return text;
}

std::string form_summary(const PotentialForm& form) {
  if (form.classic()) return "classic";
  std::string text = "min-separation=" + std::to_string(form.min_separation) +
                     ";max-distance=" + shortest_text(form.max_distance) + ";pseudocount=" + shortest_text(form.pseudocount);
  for (std::size_t t = 0; t < TermNames.size(); ++t) {
    if (form.terms[t].weight == 0) continue;
    const std::string name(TermNames[t]);
    text += ";" + name + "-weight=" + shortest_text(form.terms[t].weight);
    // A default pseudocount is left out, so the summary gives the form back only to a reader that
    // starts from the same defaults.
    if (form.terms[t].pseudocount != DefaultTermPseudocounts[t])
      text += ";" + name + "-pseudocount=" + shortest_text(form.terms[t].pseudocount);
  }
  return text;
}

std::string set_form_value(PotentialForm& form, std::string_view key, std::string_view value, bool with_terms) {
  double number = 0;
  const std::string name(key);
  std::size_t term = 0;
  bool weight = false;
  // Without with_terms the term keys count as unknown, and the message then lists just the three
  // basic keys.
  const bool is_term = with_terms && term_key(key, term, weight);
  const bool known = key == "min-separation" || key == "max-distance" || key == "pseudocount" || is_term;
  if (!known && !with_terms)
    return "unknown key '" + name + "' (the keys are min-separation, max-distance and pseudocount)";
  if (!known)
    return "unknown key '" + name +
           "' (the keys are min-separation, max-distance and pseudocount, and TERM-weight and TERM-pseudocount "
           "for the terms burial, orientation and local)";
  if (!parse_whole_double(trimmed(value), number) || !std::isfinite(number))
    return name + " needs a number, not '" + std::string(value) + "'";
  if (is_term) {
    if (weight) {
      if (!(number >= 0) || number > 1e6) return name + " must be a number from 0 to 1e6";
      form.terms[term].weight = number == 0 ? 0.0 : number;
    } else {
      // Above 0: a term's cells seen in no structure have no energy otherwise.
      if (!(number > 0) || number > 1e6) return name + " must be a number above 0 and at most 1e6";
      form.terms[term].pseudocount = number;
    }
    return {};
  }
  if (key == "min-separation") {
    // The upper bound also keeps the cast to int below within range.
    if (number < 1 || number > 1000000 || number != std::floor(number))
      return "min-separation must be a whole number of at least 1";
    form.min_separation = static_cast<int>(number);
  } else if (key == "max-distance") {
    // With a step of 0.5 the remainder is exact: 12.5 leaves 0 and is taken, 12.3 leaves 0.3 and
    // is refused.
    if (!(number > 0 && number <= CutoffDistance) || std::fmod(number, BinWidth) != 0)
      return "max-distance must be a multiple of 0.5 above 0 and at most 15";
    form.max_distance = number;
  } else {
    if (!(number >= 0) || number > 1e6) return "pseudocount must be a number from 0 to 1e6";
    form.pseudocount = number == 0 ? 0.0 : number;  // "-0" is 0
  }
  return {};
}

std::string parse_form_summary(std::string_view summary, PotentialForm& form) {
  // The reset comes first, so an empty summary gives the defaults, and after a problem the form
  // holds the defaults plus the items before the bad one.
  form = PotentialForm{};
  if (summary == "classic") return {};
  // min-separation=3;max-distance=12;pseudocount=1
  while (!summary.empty()) {
    const std::size_t semicolon = summary.find(';');
    const std::string_view item = summary.substr(0, semicolon);
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return "a form of key=value items is wanted";
    if (const std::string problem = set_form_value(form, item.substr(0, equals), item.substr(equals + 1));
        !problem.empty())
      return problem;
    // In "min-separation=3;pseudocount=1" the semicolon is at 16, so 17 characters go and
    // "pseudocount=1" is left. The last item has no semicolon and empties the view, which ends the
    // loop; a trailing semicolon does the same.
    summary.remove_prefix(semicolon == std::string_view::npos ? summary.size() : semicolon + 1);
  }
  return {};
}

PotentialForm parse_form(std::string_view text, const std::string& path) {
  PotentialForm form;
  CommentedLines lines(text);
  bool versioned = false, terms_allowed = false;
  std::vector<std::string> seen;
  auto fail = [&](const std::string& what) -> PotentialError {
    return PotentialError(PotentialError::Problem::BadForm, path,
                          "line " + std::to_string(lines.number()) + ": " + what);
  };
  std::string_view key_text, value;
  while (lines.next_setting(key_text, value)) {
    const std::string key(key_text);
    if (!versioned) {
      double version = 0;
      if (key != FormSyntax) throw fail("not a form file (it must begin with \"pairscore-form 1\")");
      if (!parse_whole_double(value, version) || (version != FormVersion && version != TermsFormVersion))
        throw fail("version " + std::string(value) + " of the form syntax is not known (1 and 2 are)");
      terms_allowed = version == TermsFormVersion;
      versioned = true;
      continue;
    }
    // The syntax line never enters seen, so a second one is refused by set_form_value as an
    // unknown key.
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) throw fail(key + " is given twice");
    seen.push_back(key);
    std::size_t term = 0;
    bool weight = false;
    // Asked before set_form_value, which would call the key unknown instead of pointing to version
    // 2.
    if (!terms_allowed && term_key(key, term, weight))
      throw fail("the key " + key + " of a term needs version 2 of the form syntax (\"pairscore-form 2\")");
    if (const std::string problem = set_form_value(form, key, value, terms_allowed); !problem.empty())
      throw fail(problem);
  }
  // Reached when the text holds no setting at all, since a wrong first key has already thrown.
  if (!versioned) throw fail("empty (a form file begins with \"pairscore-form 1\")");
  return form;
}

}  // namespace pairscore
