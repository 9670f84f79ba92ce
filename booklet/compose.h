// A booklet composed from grids and their ratings: the headings' French
// words, the numbering, the solutions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "booklet.h"
#include "rating.h"

namespace mosalix::booklet {

// "a4" or "letter" (any case); nothing for another name.
std::optional<Paper> ParsePaper(const std::string& name);

// A grid to put in a booklet, with what is known of it.
struct Entry {
  PrintedGrid grid;  // its givens, flagged, and any symbol filled in since
  // The rating of its givens alone (the cells flagged as givens).
  puzzle::Rating rating;
  std::optional<std::uint64_t> seed;  // the generator's seed, when it made the grid
};

// The givens of a printed grid: the symbols of the cells flagged as givens.
Cells GivensOf(const PrintedGrid& grid);

// A grid whose every symbol is a given.
PrintedGrid AllGivens(const Cells& cells);

// The longest title a heading takes, in characters (code points); a longer
// one is cut, its last character an ellipsis.
inline constexpr std::size_t kMaxTitleLength = 300;

// A title as every page's heading shows it, one line whatever was typed:
// control characters (C0, DEL, C1) and line or paragraph separators become
// spaces; a byte that is not valid UTF-8 becomes U+FFFD; a title of more than
// kMaxTitleLength characters is cut, ending in "…"; a mark that reorders text
// (an embedding, override or isolate) is kept only with its closing mark,
// properly nested.
std::string CleanTitle(const std::string& title);

// `entries` ordered by score (rating.h), the easiest first; entries of equal
// score keep their order. A proper puzzle without a score (an "extrême" one
// whose chains were stopped) goes after every scored one, as the hardest,
// and a grid that is not a proper puzzle after them all, in their order.
void SortByScore(std::vector<Entry>& entries);

// The booklet of `entries`, numbered from 1 in their order: each puzzle's
// heading tells its level or, for a grid that is not a proper puzzle, its
// verdict; with `solutions`, the solution pages follow. The title is
// CleanTitle's.
Booklet Compose(const std::vector<Entry>& entries, const std::string& title, Paper paper, bool solutions);

}  // namespace mosalix::booklet
