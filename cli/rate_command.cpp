// sdk36 rate: the level of a grid by the techniques a person needs, or why it
// has none.

#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "gridfile.h"
#include "rating.h"
#include "reports.h"
#include "spread.h"
#include "symbols.h"

namespace mosalix::cli {
namespace {

// "12 à 19": a range of counts.
std::string Between(const puzzle::Range& range) {
  return std::to_string(range.min) + " à " + std::to_string(range.max);
}

// How evenly the givens are spread: "Données par symbole : 12 à 19 (écart
// type 1,6) ; par ligne : …", and the symbols without any.
std::string SpreadLines(const puzzle::GivenSpread& spread) {
  std::string out = "Données par symbole : " + Between(spread.symbols) + " (écart type " +
                    Decimal(spread.symbolDeviation, 1) + ")" +
                    " ; par ligne : " + Between(spread.rows) + " ; par colonne : " + Between(spread.columns) +
                    " ; par bloc : " + Between(spread.boxes) + ".\n";
  if (spread.symbolsWithout > 0) {
    std::string missing;
    for (int s = 0; s < kSymbolCount; ++s) {
      if (spread.perSymbol[s] == 0) missing += std::string(missing.empty() ? "" : " ") + IndexSymbolChar(s);
    }
    out += std::string(spread.symbolsWithout > 1 ? "Symboles" : "Symbole") + " sans donnée : " + missing + ".\n";
  }
  return out;
}

std::string JsonRange(const puzzle::Range& range) {
  return "{\"min\":" + std::to_string(range.min) + ",\"max\":" + std::to_string(range.max) + "}";
}

// {"per_symbol":{"0":n,…,"Z":n},"symbols":{min,max},"symbol_deviation":x,
//  "symbols_without":k,"rows":{min,max},"columns":{min,max},"boxes":{min,max}}
std::string JsonSpread(const puzzle::GivenSpread& spread) {
  std::string out = "{\"per_symbol\":{";
  for (int s = 0; s < kSymbolCount; ++s) {
    out += std::string(s ? "," : "") + "\"" + IndexSymbolChar(s) + "\":" + std::to_string(spread.perSymbol[s]);
  }
  char deviation[32];
  std::snprintf(deviation, sizeof deviation, "%.3f", spread.symbolDeviation);
  return out + "},\"symbols\":" + JsonRange(spread.symbols) + ",\"symbol_deviation\":" + deviation +
         ",\"symbols_without\":" + std::to_string(spread.symbolsWithout) + ",\"rows\":" + JsonRange(spread.rows) +
         ",\"columns\":" + JsonRange(spread.columns) + ",\"boxes\":" + JsonRange(spread.boxes) + "}";
}

// A game's entries that are not the symbols of the one solution, once it is known.
struct Wrong {
  std::vector<int> cells;
  bool known = false;
};

std::string Text(const GridInput& input, const std::string& file, const gridfile::GridTexts& texts,
                 const puzzle::Rating& rating, const Wrong& wrong) {
  std::string out = GridHeading(file, rating.givens) + GameHeading(input) + SpreadLines(puzzle::SpreadOf(texts));
  out += VerdictLines(rating.verdict, rating.conflicts);
  if (rating.verdict != search::Verdict::One) return out + "Pas de niveau : " + VerdictSentence(rating.verdict) + ".\n";
  if (wrong.known) out += WrongEntriesLine(wrong.cells);
  out += "Niveau : " + std::string(puzzle::LevelName(rating.level)) + ".\n";
  if (rating.score > 0) out += "Note : " + puzzle::ScoreText(rating.score) + " sur 12.\n";
  out += "Techniques (nombre d'applications) :\n" + TechniqueLines(rating.counts, true);
  if (rating.leftByTechniques > 0) {
    out += "Cases laissées vides par les techniques : " + std::to_string(rating.leftByTechniques) + ".\n";
  }
  out += "Placements possibles au départ : " + std::to_string(rating.pace.start) +
         " ; au plus bas de la résolution : " + std::to_string(rating.pace.fewest) + ".\n";
  if (rating.score > 0 && rating.leftByTechniques > 0) {
    out += "Étapes de là jusqu'à la solution, avec les chaînes (nombre d'étapes) :\n" + TechniqueLines(rating.chains, false);
  }
  return out;
}

std::string Json(const GridInput& input, const std::string& file, const gridfile::GridTexts& texts,
                 const puzzle::Rating& rating, const Wrong& wrong) {
  std::string out = "{\"file\":" + JsonString(file) + ",\"givens\":" + std::to_string(rating.givens) +
                    ",\"spread\":" + JsonSpread(puzzle::SpreadOf(texts)) +
                    ",\"verdict\":\"" + VerdictKey(rating.verdict) + "\",\"level\":";
  out += rating.verdict == search::Verdict::One ? JsonString(puzzle::LevelName(rating.level)) : "null";
  out += ",\"step\":";
  out += rating.verdict == search::Verdict::One ? std::to_string(static_cast<int>(rating.level)) : "null";
  out += ",\"techniques\":";
  if (rating.verdict == search::Verdict::One) {
    out += JsonTechniques(rating.counts) + ",\"left_by_techniques\":" + std::to_string(rating.leftByTechniques);
  } else {
    out += "null";
  }
  char score[16];
  std::snprintf(score, sizeof score, "%.1f", rating.score);
  out += std::string(",\"score\":") + (rating.score > 0 ? score : "null") + ",\"chains\":" +
         (rating.score > 0 && rating.leftByTechniques > 0 ? JsonTechniques(rating.chains) : std::string("null"));
  const bool proper = rating.verdict == search::Verdict::One;
  out += ",\"placements_at_start\":" + (proper ? std::to_string(rating.pace.start) : std::string("null"));
  out += ",\"fewest_placements\":" + (proper ? std::to_string(rating.pace.fewest) : std::string("null"));
  return out + ",\"conflicts\":" + JsonConflicts(rating.conflicts) + JsonGame(input, wrong.known ? &wrong.cells : nullptr) +
         "}\n";
}

}  // namespace

ExitStatus Rate(const Arguments& arguments) {
  const std::string& file = arguments.Operand();
  // A game is rated by its puzzle, its givens; its entries are told
  // against the solution.
  const GridInput input = ReadInput(file);
  const gridfile::GridTexts& texts = input.position.givens;

  WatchedSearch watched(arguments.Seconds("--timeout"), SearchThreads(arguments));
  const puzzle::Rating rating = puzzle::Rate(texts, watched.Limits(), true);
  watched.Finished();
  if (watched.Interrupted() && rating.verdict == search::Verdict::Undecided) return ReportInterrupted("Évaluation");

  Wrong wrong;
  if (input.game && rating.verdict == search::Verdict::One) {
    wrong.known = true;
    wrong.cells = WrongEntries(input, rating.solution);
  }
  Print(arguments.Has("--json") ? Json(input, file, texts, rating, wrong) : Text(input, file, texts, rating, wrong));
  return VerdictStatus(rating.verdict);
}

}  // namespace mosalix::cli
