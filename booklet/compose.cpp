#include "compose.h"

#include <cctype>

#include "technique.h"
#include "words.h"

namespace mosalix::booklet {

namespace {

// Why a grid has no level, as its heading and its solution box say it.
const char* NoLevelReason(puzzle::Verdict verdict) {
  if (verdict == puzzle::Verdict::Conflicts) return words::ConflictingGivens();
  return words::NoLevelReason(puzzle::SearchVerdict(verdict));  // "" for a proper puzzle
}

std::string Details(const Entry& entry) {
  const puzzle::Rating& rating = entry.rating;
  std::string text = rating.verdict == puzzle::Verdict::Proper
                         ? std::string("Niveau : ") + puzzle::LevelName(rating.level)
                         : std::string("Pas de niveau : ") + NoLevelReason(rating.verdict);
  text += " · " + std::to_string(rating.givens) + words::Agreed(static_cast<std::uint64_t>(rating.givens), " donnée", " données");
  if (entry.seed) text += " · graine " + std::to_string(*entry.seed);
  return text;
}

SolutionBox SolutionOf(const Entry& entry, const std::string& label) {
  SolutionBox box;
  box.label = label;
  if (entry.rating.verdict != puzzle::Verdict::Proper) {
    box.missing = std::string("Pas de solution à montrer : ") + NoLevelReason(entry.rating.verdict) + ".";
    return box;
  }
  PrintedGrid solved;
  solved.symbols = entry.rating.solution;
  // The puzzle's givens stay givens; every other cell is the solution's.
  const Cells givens = GivensOf(entry.grid);
  for (std::size_t i = 0; i < givens.size(); ++i) solved.given[i] = givens[i] != '\0';
  box.grid = solved;
  return box;
}

}  // namespace

std::optional<Paper> ParsePaper(const std::string& name) {
  std::string lower;
  for (const char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "a4") return Paper::A4;
  if (lower == "letter") return Paper::Letter;
  return std::nullopt;
}

Cells GivensOf(const PrintedGrid& grid) {
  Cells givens{};
  for (std::size_t i = 0; i < givens.size(); ++i) givens[i] = grid.given[i] ? grid.symbols[i] : '\0';
  return givens;
}

PrintedGrid AllGivens(const Cells& cells) {
  PrintedGrid grid;
  grid.symbols = cells;
  for (std::size_t i = 0; i < cells.size(); ++i) grid.given[i] = cells[i] != '\0';
  return grid;
}

Booklet Compose(const std::vector<Entry>& entries, const std::string& title, Paper paper, bool solutions) {
  Booklet booklet;
  // A heading is one line: a line end or a tab typed into the title is a space there.
  for (const char ch : title) booklet.title += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? ' ' : ch;
  booklet.paper = paper;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    booklet.puzzles.push_back({entries[i].grid, "Grille " + number, Details(entries[i])});
    if (!solutions) continue;
    if (i % kSolutionsPerPage == 0) booklet.solutionPages.emplace_back();
    SolutionPage& page = booklet.solutionPages.back();
    page.boxes.push_back(SolutionOf(entries[i], "Grille " + number));
    // "Grille 5" alone, or "Grilles 5 à 8" once a second box joins.
    const std::size_t first = i + 1 - page.boxes.size() + 1;
    page.details = page.boxes.size() == 1 ? "Grille " + number
                                          : "Grilles " + std::to_string(first) + " à " + number;
  }
  return booklet;
}

}  // namespace mosalix::booklet
