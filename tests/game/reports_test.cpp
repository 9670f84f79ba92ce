// The sentences of "Vérifier", "Résoudre" and "Indice", from their facts.
#include <gtest/gtest.h>

#include "reports.h"
#include "units.h"

namespace {

using mosalix::CellAt;
using mosalix::game::Report;
namespace puzzle = mosalix::puzzle;
namespace search = mosalix::search;

TEST(Reports, CellListsNameSixAtMost) {
  // "et" joins the last two names. From seven cells on, the list stops after six and ends with "…"
  // in place of the "et", so the reader sees that it is cut.
  const struct {
    std::vector<int> cells;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{CellAt(2, 3)}, "L3C4"},
      {{CellAt(2, 3), CellAt(4, 11)}, "L3C4 et L5C12"},
      {{0, 1, 2}, "L1C1, L1C2 et L1C3"},
      {{0, 1, 2, 3, 4, 5}, "L1C1, L1C2, L1C3, L1C4, L1C5 et L1C6"},
      {{0, 1, 2, 3, 4, 5, 6}, "L1C1, L1C2, L1C3, L1C4, L1C5, L1C6, …"},
  };
  for (const auto& c : cases) EXPECT_EQ(mosalix::game::CellList(c.cells), c.text);
}

TEST(Reports, Verify) {
  // The level is set for this rating alone, since the other verdicts' sentences do not mention
  // one.
  puzzle::Rating proper;
  proper.verdict = search::Verdict::One;
  proper.level = puzzle::Level::Moyen;
  puzzle::Rating several;
  several.verdict = search::Verdict::Several;
  puzzle::Rating none;
  none.verdict = search::Verdict::None;
  puzzle::Rating undecided;
  undecided.verdict = search::Verdict::Undecided;
  const struct {
    const char* name;
    const puzzle::Rating& rating;
    std::vector<int> wrong;
    // Zero empty cells is not enough for the grid to be called complete and right: the list of
    // wrong cells must be empty too, as "one wrong" shows with 0 empty.
    int empty;
    const char* text;
  } cases[] = {
      {"one, in progress", proper, {}, 100, "Une seule solution, de niveau moyen."},
      {"one, complete", proper, {}, 0, "Une seule solution, de niveau moyen. La grille est complète et juste."},
      {"one wrong", proper, {CellAt(0, 3)}, 0,
       "Une seule solution, de niveau moyen. Un symbole tapé n'est pas celui de la solution : L1C4."},
      {"two wrong", proper, {CellAt(0, 3), CellAt(9, 9)}, 5,
       "Une seule solution, de niveau moyen. 2 symboles tapés ne sont pas ceux de la solution : L1C4 et L10C10."},
      {"several", several, {}, 5, "Plusieurs solutions : les données de la grille ne suffisent pas à en fixer une seule."},
      {"none", none, {}, 5, "Aucune solution : les données de la grille se contredisent."},
      {"undecided", undecided, {}, 5, "Indécis : la recherche s'est arrêtée après 20 s sans conclure."},
  };
  for (const auto& c : cases) {
    // The 20.4 seconds appear in the undecided sentence alone, as whole seconds: 20 s.
    const Report report = mosalix::game::VerifyReport(c.rating, c.wrong, c.empty, 20.4);
    EXPECT_EQ(report.text, c.text) << c.name;
    // The report hands the wrong cells back beside the text, and in full.
    EXPECT_EQ(report.wrong, c.wrong) << c.name;
  }
}

TEST(Reports, SolveAndNoHint) {
  // A count of 1 has its own singular sentence, and with no wrong cell nothing follows it.
  EXPECT_EQ(mosalix::game::SolveReport(1, {}).text, "Une case remplie d'après la solution.");
  const Report two = mosalix::game::SolveReport(685, {CellAt(1, 1)});
  // The wrong entry is reported after the count, in the same words as in VerifyReport.
  EXPECT_EQ(two.text,
            "685 cases remplies d'après la solution. Un symbole tapé n'est pas celui de la solution : L2C2.");
  EXPECT_EQ(two.wrong, std::vector<int>{CellAt(1, 1)});
  // The reason is the sentence VerifyReport gives for the same verdict. The seconds play no part
  // in it, so 0 will do.
  EXPECT_EQ(mosalix::game::NoSolveWords(search::Verdict::None, 0),
            "Résolution impossible. Aucune solution : les données de la grille se contredisent.");
  // 61.9 becomes 61: the seconds are cut, not rounded. Here the verdict comes first and the
  // refusal after it, the reverse of NoSolveWords.
  EXPECT_EQ(mosalix::game::NoHintWords(search::Verdict::Undecided, 61.9),
            "Indécis : la recherche s'est arrêtée après 61 s sans conclure. Pas d'indice possible.");
}

}  // namespace
