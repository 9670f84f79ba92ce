// What a booklet says of its grids: the heading of each puzzle from its
// rating, the numbering, the solution pages and the page count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose.h"
#include "gridfile.h"

namespace mosalix::booklet {
namespace {

// Reads one grid from the test grid folder. The check is an EXPECT because gtest's fatal ASSERT
// macros can't be used in a function that returns a value; after a failed read the test goes on
// with whatever `texts` holds.
Cells Load(const std::string& name) {
  gridfile::GridTexts texts{};
  const std::string path = std::string(PUZZLE_TEST_GRIDS) + "/" + name;
  EXPECT_EQ(gridfile::ReadGridFile(path, texts).status, gridfile::LoadStatus::Complete) << path;
  return texts;
}

Entry Rated(search::Verdict verdict, int givens, std::optional<std::uint64_t> seed = std::nullopt,
            puzzle::Level level = puzzle::Level::Facile) {
  Entry entry;
  entry.rating.verdict = verdict;
  entry.rating.level = level;
  entry.rating.givens = givens;
  entry.seed = seed;
  return entry;
}

// An "extrême" grid scored gives its score last; the other levels, whose
// score their level tells, do not.
TEST(BookletHeading, TellsTheScoreOfAnExtremeGrid) {
  Entry extreme = Rated(search::Verdict::One, 604, 9, puzzle::Level::Extreme);
  extreme.rating.score = 7.3;
  Entry moyen = Rated(search::Verdict::One, 563, std::nullopt, puzzle::Level::Moyen);
  moyen.rating.score = 2.0;
  const Booklet booklet = Compose({extreme, moyen}, "T", Paper::A4, true);
  ASSERT_EQ(booklet.puzzles.size(), 2u);
  EXPECT_EQ(booklet.puzzles[0].details, "Niveau : extrême · 604 données · graine 9 · note 7,3 sur 12");
  EXPECT_EQ(booklet.puzzles[1].details, "Niveau : moyen · 563 données");
}

TEST(BookletHeading, TellsTheLevelOrWhyThereIsNone) {
  struct Case {
    Entry entry;
    const char* details;
    const char* missing;  // the solution box's sentence, "" when it shows a grid
  };
  const Case cases[] = {
      {Rated(search::Verdict::One, 563, 42, puzzle::Level::Moyen), "Niveau : moyen · 563 données · graine 42", ""},
      {Rated(search::Verdict::One, 604, std::nullopt, puzzle::Level::Extreme), "Niveau : extrême · 604 données", ""},
      {Rated(search::Verdict::One, 600, 18446744073709551615ull, puzzle::Level::Difficile),
       "Niveau : difficile · 600 données · graine 18446744073709551615", ""},
      {Rated(search::Verdict::Several, 36), "Pas de niveau : plusieurs solutions · 36 données",
       "Pas de solution à montrer : plusieurs solutions."},
      {Rated(search::Verdict::Conflicts, 2), "Pas de niveau : des données se contredisent · 2 données",
       "Pas de solution à montrer : des données se contredisent."},
      {Rated(search::Verdict::None, 1, 7), "Pas de niveau : aucune solution · 1 donnée · graine 7",
       "Pas de solution à montrer : aucune solution."},
      {Rated(search::Verdict::Undecided, 0), "Pas de niveau : la recherche s'est arrêtée avant de conclure · 0 donnée",
       "Pas de solution à montrer : la recherche s'est arrêtée avant de conclure."},
  };
  for (const Case& c : cases) {
    const Booklet booklet = Compose({c.entry}, "T", Paper::A4, true);
    ASSERT_EQ(booklet.puzzles.size(), 1u);
    EXPECT_EQ(booklet.puzzles[0].label, "Grille 1");
    EXPECT_EQ(booklet.puzzles[0].details, c.details);
    ASSERT_EQ(booklet.solutionPages.size(), 1u);
    const SolutionBox& box = booklet.solutionPages[0].boxes.at(0);
    EXPECT_EQ(box.label, "Grille 1");
    EXPECT_EQ(box.grid.has_value(), std::string(c.missing).empty()) << c.details;
    EXPECT_EQ(box.missing, c.missing);
  }
}

TEST(BookletHeading, ARealGridRatedAsSdk36RatesIt) {
  Entry entry;
  entry.grid = AllGivens(Load("moyen-1.sdk"));
  entry.rating = puzzle::Rate(GivensOf(entry.grid));
  const Booklet booklet = Compose({entry}, kDefaultTitle, Paper::A4, false);
  EXPECT_EQ(booklet.title, "Sudoku 36 × 36");
  // `rfind` with position 0 can match only at the start, so this tests the prefix and leaves the
  // number of givens free.
  EXPECT_EQ(booklet.puzzles.at(0).details.rfind("Niveau : moyen · ", 0), 0u) << booklet.puzzles[0].details;
  EXPECT_TRUE(booklet.solutionPages.empty());
  EXPECT_EQ(PageCount(booklet), 1);
}

// The solution keeps the puzzle's givens marked as givens and shows every
// other cell as filled; a symbol the person typed (not a given) is the
// solution's like any other filled cell.
TEST(BookletSolutions, MarkThePuzzlesGivens) {
  const Cells givens = Load("moyen-1.sdk");
  const Cells solution = Load("moyen-1.solution.sdk");
  Entry entry;
  entry.grid = AllGivens(givens);
  int typed = 0;
  // Fills the first three empty cells and leaves their `given` flags alone, which is what makes
  // them typed symbols.
  for (std::size_t i = 0; i < givens.size() && typed < 3; ++i) {
    if (givens[i] == '\0') {
      entry.grid.symbols[i] = solution[i];  // typed in, not a given
      ++typed;
    }
  }
  // The rating sees the givens only, so the typed symbols have no part in it.
  entry.rating = puzzle::Rate(GivensOf(entry.grid));
  // Had a typed symbol passed for a given, the flag comparison below would rest on a wrong
  // premise, so the test stops here.
  ASSERT_EQ(GivensOf(entry.grid), givens);
  const Booklet booklet = Compose({entry}, "T", Paper::Letter, true);
  EXPECT_EQ(booklet.paper, Paper::Letter);
  const std::optional<PrintedGrid>& solved = booklet.solutionPages.at(0).boxes.at(0).grid;
  ASSERT_TRUE(solved.has_value());
  EXPECT_EQ(solved->symbols, solution);
  // The three typed cells are empty in `givens`, so they must come out unmarked here.
  for (std::size_t i = 0; i < givens.size(); ++i) EXPECT_EQ(solved->given[i], givens[i] != '\0') << "cell " << i + 1;
  // The puzzle's page shows the typed symbols, not as givens.
  EXPECT_EQ(booklet.puzzles[0].grid.symbols, entry.grid.symbols);
  EXPECT_EQ(booklet.puzzles[0].grid.given, entry.grid.given);
}

TEST(BookletSolutions, FourToAPageNumberedInOrder) {
  const std::vector<Entry> nine(9, Rated(search::Verdict::Several, 40));
  const Booklet booklet = Compose(nine, "T", Paper::A4, true);
  ASSERT_EQ(booklet.puzzles.size(), 9u);
  EXPECT_EQ(booklet.puzzles[8].label, "Grille 9");
  ASSERT_EQ(booklet.solutionPages.size(), 3u);
  EXPECT_EQ(booklet.solutionPages[0].details, "Grilles 1 à 4");
  EXPECT_EQ(booklet.solutionPages[1].details, "Grilles 5 à 8");
  EXPECT_EQ(booklet.solutionPages[2].details, "Grille 9");
  EXPECT_EQ(booklet.solutionPages[1].boxes.size(), 4u);
  EXPECT_EQ(booklet.solutionPages[1].boxes[3].label, "Grille 8");
  EXPECT_EQ(PageCount(booklet), 12);
  EXPECT_EQ(Footer(3, 12), "page 3 sur 12");
  EXPECT_EQ(Footer(1, 1), "");

  const std::vector<Entry> six(6, Rated(search::Verdict::Several, 40));
  EXPECT_EQ(Compose(six, "T", Paper::A4, true).solutionPages[1].details, "Grilles 5 à 6");
  EXPECT_EQ(PageCount(Compose(six, "T", Paper::A4, false)), 6);
}

// The order by score: easiest first, equal scores in the order given (told
// apart by their givens), a proper puzzle without a score after the scored
// ones, the grids without a level last, in their order; the numbering
// follows the new order.
TEST(BookletOrder, ByScoreEasiestFirstStable) {
  struct Case {
    puzzle::Verdict verdict;
    double score;
    int givens;  // the entry's name
  };
  const Case cases[] = {
      {puzzle::Verdict::Several, 0, 1}, {puzzle::Verdict::One, 7.3, 2}, {puzzle::Verdict::One, 1.5, 3}, {puzzle::Verdict::One, 0, 4}, {puzzle::Verdict::One, 4.2, 5}, {puzzle::Verdict::One, 1.5, 6}, {puzzle::Verdict::Conflicts, 0, 7}, {puzzle::Verdict::One, 1.0, 8}, {puzzle::Verdict::One, 7.3, 9}, {puzzle::Verdict::One, 0, 10}, {puzzle::Verdict::One, 1.5, 11}};
  std::vector<Entry> entries;
  for (const Case& c : cases) {
    entries.push_back(Rated(c.verdict, c.givens, std::nullopt, puzzle::Level::Extreme));
    entries.back().rating.score = c.score;
  }
  SortByScore(entries);
  std::vector<int> order;
  for (const Entry& entry : entries) order.push_back(entry.rating.givens);
  EXPECT_EQ(order, (std::vector<int>{8, 3, 6, 11, 5, 2, 9, 4, 10, 1, 7}));
  const Booklet booklet = Compose(entries, "T", Paper::A4, false);
  EXPECT_EQ(booklet.puzzles[0].label, "Grille 1");
  EXPECT_NE(booklet.puzzles[0].details.find("· 8 données"), std::string::npos) << booklet.puzzles[0].details;

  // Sorting sorted entries changes nothing; an empty list or one entry stays.
  std::vector<Entry> again = entries;
  SortByScore(again);
  for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].rating.givens, entries[i].rating.givens);
  std::vector<Entry> none;
  SortByScore(none);
  EXPECT_TRUE(none.empty());
}

TEST(BookletTitle, OneLineWhateverIsTyped) {
  // The line feed, the tab and the DEL byte each become one space, while the accented letters stay
  // intact.
  EXPECT_EQ(Compose({}, "Été\n2026\tjuin\x7F!", Paper::A4, false).title, "Été 2026 juin !");
  // An empty title stays empty; the default title doesn't replace it.
  EXPECT_EQ(Compose({}, "", Paper::A4, false).title, "");
}

// What a title may hold that would break, cut or reorder the heading, and
// what the heading then shows.
TEST(BookletTitle, ControlsAndUnbalancedReorderingMarksAreTakenOut) {
  struct Case {
    const char* name;
    std::string typed;
    std::string shown;
  };
  const Case cases[] = {
      {"c1_string_terminator", "Avant\u009Caprès", "Avant après"},
      {"c1_next_line", "Un\u0085deux", "Un deux"},
      {"line_and_paragraph_separators", "a\u2028b\u2029c", "a b c"},
      {"bytes_not_utf8", "Caf\xE9 \xC0\x80", "Caf\uFFFD \uFFFD\uFFFD"},
      {"balanced_override_kept", "x\u202Eabc\u202Cy", "x\u202Eabc\u202Cy"},
      {"balanced_isolate_kept", "x\u2067abc\u2069y", "x\u2067abc\u2069y"},
      {"nested_marks_kept", "\u202B\u2066a\u2069\u202C", "\u202B\u2066a\u2069\u202C"},
      {"override_never_closed", "x\u202Eabc", "xabc"},
      {"closing_mark_alone", "abc\u202Cx\u2069", "abcx"},
      {"crossed_marks", "\u202Ea\u2066b\u202Cc\u2069", "a\u2066bc\u2069"},
      {"plain_french_left_alone", "Grilles d'été « 36 × 36 »", "Grilles d'été « 36 × 36 »"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compose({}, c.typed, Paper::A4, false).title, c.shown) << c.name;
    EXPECT_EQ(CleanTitle(c.shown), c.shown) << c.name << ": a second pass changes nothing";
  }
}

// A title of any length is cut to kMaxTitleLength characters, the last an
// ellipsis, on a character's boundary.
TEST(BookletTitle, ALongTitleIsCutWithAnEllipsis) {
  std::string huge;
  for (int i = 0; i < 125000; ++i) huge += "é";
  const std::string title = Compose({}, huge, Paper::A4, false).title;
  std::string expected;
  for (std::size_t i = 0; i + 1 < kMaxTitleLength; ++i) expected += "é";
  EXPECT_EQ(title, expected + "…");
  const std::string fits(kMaxTitleLength, 'W');
  EXPECT_EQ(CleanTitle(fits), fits);
  EXPECT_EQ(CleanTitle(fits + "W"), std::string(kMaxTitleLength - 1, 'W') + "…");
  // A reordering mark whose closing mark the cut took away goes too.
  EXPECT_EQ(CleanTitle("\u202E" + std::string(kMaxTitleLength, 'a') + "\u202C"),
            std::string(kMaxTitleLength - 2, 'a') + "…");
}

TEST(BookletPaper, A4OrLetterInAnyCase) {
  EXPECT_EQ(ParsePaper("a4"), Paper::A4);
  EXPECT_EQ(ParsePaper("A4"), Paper::A4);
  EXPECT_EQ(ParsePaper("letter"), Paper::Letter);
  EXPECT_EQ(ParsePaper("Letter"), Paper::Letter);
  // "a4 " shows that the match is exact apart from case: a trailing space isn't trimmed.
  for (const char* other : {"", "a5", "lettre", "a4 ", "us"}) EXPECT_FALSE(ParsePaper(other).has_value()) << other;
}

}  // namespace
}  // namespace mosalix::booklet
