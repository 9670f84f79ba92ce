// sdk36 rate: the level of a grid by the techniques a person needs, or why it
// has none.

#include <string>

#include "command.h"
#include "gridfile.h"
#include "rating.h"
#include "reports.h"

namespace mosalix::cli {
namespace {

std::string Text(const std::string& file, const puzzle::Rating& rating) {
  std::string out = GridHeading(file, rating.givens);
  if (rating.verdict == puzzle::Verdict::Conflicts) {
    return out + ConflictReport(rating.conflicts) + "Pas de niveau : des données se contredisent.\n";
  }
  const search::Verdict verdict = SearchVerdict(rating.verdict);
  out += std::string("Verdict : ") + VerdictWords(verdict) + ".\n";
  if (rating.verdict != puzzle::Verdict::Proper) return out + "Pas de niveau : " + VerdictSentence(verdict) + ".\n";
  out += "Niveau : " + std::string(puzzle::LevelName(rating.level)) + ".\n";
  out += "Techniques (nombre d'applications) :\n" + TechniqueLines(rating.counts, true);
  if (rating.leftByTechniques > 0) {
    out += "Cases laissées vides par les techniques : " + std::to_string(rating.leftByTechniques) + ".\n";
  }
  return out;
}

std::string Json(const std::string& file, const puzzle::Rating& rating) {
  std::string out = "{\"file\":" + JsonString(file) + ",\"givens\":" + std::to_string(rating.givens) +
                    ",\"verdict\":\"" +
                    (rating.verdict == puzzle::Verdict::Conflicts ? "conflicts" : VerdictKey(SearchVerdict(rating.verdict))) +
                    "\",\"level\":";
  out += rating.verdict == puzzle::Verdict::Proper ? JsonString(puzzle::LevelName(rating.level)) : "null";
  out += ",\"step\":";
  out += rating.verdict == puzzle::Verdict::Proper ? std::to_string(static_cast<int>(rating.level)) : "null";
  out += ",\"techniques\":";
  if (rating.verdict == puzzle::Verdict::Proper) {
    out += JsonTechniques(rating.counts) + ",\"left_by_techniques\":" + std::to_string(rating.leftByTechniques);
  } else {
    out += "null";
  }
  return out + ",\"conflicts\":" + JsonConflicts(rating.conflicts) + "}\n";
}

}  // namespace

ExitStatus Rate(const Arguments& arguments) {
  const std::string& file = arguments.Operand();
  const gridfile::GridTexts texts = ReadGrid(file);

  WatchedSearch watched(arguments.Seconds("--timeout"));
  const puzzle::Rating rating = puzzle::Rate(texts, watched.Limits());
  watched.Finished();
  if (watched.Interrupted() && rating.verdict == puzzle::Verdict::Undecided) return ReportInterrupted("Évaluation");

  Print(arguments.Has("--json") ? Json(file, rating) : Text(file, rating));
  return VerdictStatus(SearchVerdict(rating.verdict));
}

}  // namespace mosalix::cli
