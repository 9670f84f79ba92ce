// A booklet of 36 x 36 grids to print: one puzzle per page, each under a
// heading that names it and tells its level, then, when asked, the solutions,
// smaller, several to a page.
//
// The description here is plain data, header only, that print/ paints;
// composing it from grids and their ratings (compose.h) needs no painting
// library, so that sdk36 makes it without Qt and the window makes the same one.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"

namespace mosalix::booklet {

// [cell index]: a symbol, or '\0' when empty.
using mosalix::Cells;

enum class Paper { A4, Letter };

// A grid as printed. A given is printed bold and black; any other symbol (one
// a person filled in, or a solution's) in a lighter weight and colour, so the
// two are told apart on paper as in the window.
struct PrintedGrid {
  Cells symbols{};
  std::array<bool, kCellCount> given{};  // [cell index]: the cell holds a given (false when empty)
};

// A page of its own: the grid as large as the page allows, under a heading.
struct PuzzlePage {
  PrintedGrid grid;
  std::string label;    // "Grille 3", at the right of the title
  std::string details;  // "Niveau : moyen · 412 données · graine 42", the heading's second line
};

// One solution on the solution pages: the solved grid, its givens marked, or,
// for a grid without exactly one solution, why none is shown.
struct SolutionBox {
  std::string label;                // "Grille 3", as its puzzle's page
  std::optional<PrintedGrid> grid;  // nothing: no solution to show
  std::string missing;              // without a grid: "Pas de solution à montrer : plusieurs solutions."
};

// Solutions printed on one page (two rows of two).
inline constexpr int kSolutionsPerPage = 4;

struct SolutionPage {
  std::string details;  // "Grilles 5 à 8", under the heading
  std::vector<SolutionBox> boxes;  // 1 to kSolutionsPerPage
};

struct Booklet {
  std::string title;  // the heading's first line on every page
  Paper paper = Paper::A4;
  std::vector<PuzzlePage> puzzles;
  std::vector<SolutionPage> solutionPages;  // none: no solutions asked
};

// The label of the solution pages, at the right of their title.
inline constexpr const char* kSolutionsLabel = "Solutions";

// The title of a booklet given none.
inline constexpr const char* kDefaultTitle = "Sudoku 36 × 36";

// Pages of the booklet: one per puzzle, then the solution pages.
inline int PageCount(const Booklet& booklet) {
  return static_cast<int>(booklet.puzzles.size() + booklet.solutionPages.size());
}

// The foot of page `page` (from 1) of `pages`: "page 3 sur 12"; nothing on a
// booklet of one page.
inline std::string Footer(int page, int pages) {
  if (pages < 2) return {};
  return "page " + std::to_string(page) + " sur " + std::to_string(pages);
}

}  // namespace mosalix::booklet
