/*
 * Builds the French sentences shown after a check, a filling or a refusal. The smaller functions
 * word a verdict or a list of cells, and the report builders join their sentences with a space. A
 * report carries cells to frame only when its text also speaks of them.
 */
#include "reports.h"

#include "step.h"
#include "words.h"

namespace mosalix::game {

namespace {

// Cells named in a sentence before "…".
constexpr std::size_t kCellsNamed = 6;

}  // namespace

std::string CellList(const std::vector<int>& cells) {
  std::string text;
  const std::size_t named = std::min(cells.size(), kCellsNamed);
  for (std::size_t i = 0; i < named; ++i) {
    // " et " comes before the last cell only when the list is complete: three cells give "A, B et
    // C", while seven give six joined by commas, then ", …".
    if (i > 0) text += (i + 1 == named && cells.size() <= kCellsNamed) ? " et " : ", ";
    text += puzzle::CellLabel(cells[i]);
  }
  if (cells.size() > kCellsNamed) text += ", …";
  return text;
}

std::string VerdictWords(search::Verdict verdict, double seconds) {
  // The cast drops the fraction: 2.9 seconds are passed on as 2.
  return words::WindowVerdict(verdict, static_cast<int>(seconds));
}

std::string WrongWords(const std::vector<int>& wrong) {
  // An empty list would fall to the plural and say "0 symboles", so the report builders call this
  // only when there are cells to name.
  if (wrong.size() == 1) return "Un symbole tapé n'est pas celui de la solution : " + CellList(wrong) + ".";
  return std::to_string(wrong.size()) + " symboles tapés ne sont pas ceux de la solution : " + CellList(wrong) + ".";
}

Report VerifyReport(const puzzle::Rating& rating, const std::vector<int>& wrong, int empty, double seconds) {
  Report report;
  switch (rating.verdict) {
    case search::Verdict::One:
      // An "extrême" grid is told apart from the others by its score.
      report.text = words::WindowOneSolution(
          puzzle::LevelName(rating.level),
          rating.level == puzzle::Level::Extreme && rating.score > 0 ? puzzle::ScoreLabel(rating.score) : std::string());
      if (!wrong.empty()) {
        report.text += " " + WrongWords(wrong);
        report.wrong = wrong;
      } else if (empty == 0) {
        // Reached only with no wrong symbol; if cells are still empty, the verdict stands alone.
        report.text += " La grille est complète et juste.";
      }
      break;
    case search::Verdict::Conflicts:  // among the givens: the window tells them before any search
    case search::Verdict::None:
    case search::Verdict::Several:
    // Without a single solution there is nothing to compare symbols with, so `wrong` and `empty`
    // are ignored and no cell is framed.
    case search::Verdict::Undecided: report.text = VerdictWords(rating.verdict, seconds); break;
  }
  return report;
}

Report SolveReport(int filled, const std::vector<int>& different) {
  Report report;
  // Zero takes the plural form too: "0 cases remplies".
  report.text = filled == 1 ? "Une case remplie d'après la solution."
                            : std::to_string(filled) + " cases remplies d'après la solution.";
  if (!different.empty()) {
    report.text += " " + WrongWords(different);
    report.wrong = different;
  }
  return report;
}

std::string NoSolveWords(search::Verdict verdict, double seconds) {
  return "Résolution impossible. " + VerdictWords(verdict, seconds);
}

std::string NoHintWords(search::Verdict verdict, double seconds) {
  return VerdictWords(verdict, seconds) + " Pas d'indice possible.";
}

}  // namespace mosalix::game
