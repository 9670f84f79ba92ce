// The words of the engine's results: the plural rule, the labels of cells and
// units read both ways, and the verdicts in the forms each place gives them.
#include "words.h"

#include <gtest/gtest.h>

#include "technique.h"

namespace mosalix::words {
namespace {

// French takes the singular for zero, unlike English, so 0 and 1 share a form and the plural
// starts at 2.
TEST(Plural, SingularForZeroAndOnePluralFromTwo) {
  EXPECT_STREQ(Agreed(0, "case", "cases"), "case");
  EXPECT_STREQ(Agreed(1, "case", "cases"), "case");
  EXPECT_STREQ(Agreed(2, "case", "cases"), "cases");
  EXPECT_STREQ(Agreed(1296, "case", "cases"), "cases");
}

TEST(Places, CornersAndUnitsCountedFromOne) {
  // Cells are indexed from 0 but labelled from 1, so row 4, column 11 reads L5C12.
  EXPECT_EQ(CellLabel(0), "L1C1");
  EXPECT_EQ(CellLabel(CellAt(4, 11)), "L5C12");
  EXPECT_EQ(CellLabel(kCellCount - 1), "L36C36");
  EXPECT_EQ(CellPlace(CellAt(4, 11)), "ligne 5, colonne 12");
  EXPECT_EQ(UnitLabel(4), "la ligne 5");
  // Units share one index: 36 rows, then 36 columns, then 36 boxes. Index 36 + 11 = 47 is
  // therefore column 12, and 2 * 36 + 2 = 74 is box 3.
  EXPECT_EQ(UnitLabel(kSide + 11), "la colonne 12");
  EXPECT_EQ(UnitLabel(2 * kSide + 2), "le bloc 3");
  EXPECT_EQ(UnitLabel(kUnitCount - 1), "le bloc 36");
  EXPECT_STREQ(UnitKey(UnitKind::Box), "box");
}

TEST(Places, EveryCellLabelReadsBackToItsCell) {
  // ASSERT_EQ ends the test at the first cell that fails, instead of reporting up to 1296
  // failures.
  for (int cell = 0; cell < kCellCount; ++cell) ASSERT_EQ(CellFromLabel(CellLabel(cell)), cell) << cell;
  // Only the exact form written by CellLabel is read: numbers outside 1..36, a leading zero, a
  // space, a sign, swapped parts or trailing text all give -1, since 0 is a real cell.
  for (const char* wrong : {"", "L0C1", "L37C1", "L1C37", "L01C1", "L1 C1", "C1L1", "L1C1x", "L+1C1"}) {
    EXPECT_EQ(CellFromLabel(wrong), -1) << wrong;
  }
}

TEST(Verdicts, EachFormSaysTheSameVerdict) {
  struct Case {
    search::Verdict verdict;
    const char* words;
    const char* key;
    const char* sentence;
  };
  for (const Case& c : {Case{search::Verdict::Conflicts, "des données se contredisent", "conflicts",
                             "des données se contredisent"},
                        Case{search::Verdict::None, "aucune solution", "none", "la grille n'a aucune solution"},
                        Case{search::Verdict::One, "une seule solution", "one", "la grille a une seule solution"},
                        Case{search::Verdict::Several, "plusieurs solutions", "several", "la grille a plusieurs solutions"},
                        Case{search::Verdict::Undecided, "indécis", "undecided",
                             "la recherche s'est arrêtée avant de conclure"}}) {
    // EXPECT_STREQ compares characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(VerdictWords(c.verdict), c.words);
    EXPECT_STREQ(VerdictKey(c.verdict), c.key);
    EXPECT_EQ(VerdictSentence(c.verdict), c.sentence);
  }
  // With one solution there is nothing to explain: the result is an empty string, not null, which
  // EXPECT_STREQ would tell apart.
  EXPECT_STREQ(NoLevelReason(search::Verdict::One), "");
  EXPECT_STREQ(NoLevelReason(search::Verdict::Conflicts), ConflictingGivens());
  EXPECT_STREQ(NoHintSentence(search::Verdict::One), "");
  // Givens in conflict have no solution, as the window says of them.
  EXPECT_EQ(WindowVerdict(search::Verdict::Conflicts, 0), WindowVerdict(search::Verdict::None, 0));
  // The second argument appears as the seconds searched when the verdict is undecided.
  EXPECT_EQ(WindowVerdict(search::Verdict::Undecided, 30), "Indécis : la recherche s'est arrêtée après 30 s sans conclure.");
  EXPECT_EQ(WindowOneSolution(puzzle::LevelName(puzzle::Level::Extreme)), "Une seule solution, de niveau extrême.");
}

TEST(Conflicts, NamedByTheirCellsCountedFromOne) {
  // Unit numbers count from 0 within their kind, so row 2 is told as "ligne 3". Both conflicts
  // share the cell at row 2, column 0.
  const std::vector<search::Conflict> conflicts{{UnitKind::Row, 2, 'K', CellAt(2, 0), CellAt(2, 8)},
                                                {UnitKind::Box, 0, 'K', CellAt(2, 0), CellAt(0, 1)}};
  EXPECT_EQ(ConflictSentence(conflicts[0]),
            "Le symbole « K » figure deux fois dans la ligne 3 : ligne 3, colonne 1 et ligne 3, colonne 9.");
  // Only the first conflict is spelled out; the rest are counted, here 2 - 1 = 1.
  EXPECT_EQ(ConflictHintSentence(conflicts), "Conflit : K figure deux fois dans la ligne 3, en L3C1 et L3C9. Autres conflits : 1.");
}

}  // namespace
}  // namespace mosalix::words
