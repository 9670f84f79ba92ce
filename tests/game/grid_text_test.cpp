// The grid as clipboard text: what is copied, what a paste accepts, and the
// line and column named when it refuses.
#include <gtest/gtest.h>

#include "grid_text.h"

namespace {

using mosalix::Cells;
using mosalix::CellAt;
using mosalix::game::GridText;
using mosalix::game::ParseGridText;

// 36 lines of `row` with `lineEnd` after each; `patch` changes one line.
std::string Lines(const std::string& row, const std::string& lineEnd, int patchLine = -1,
                  const std::string& patch = {}) {
  std::string text;
  // With the default patchLine of -1 no row matches and the lines are all alike. An empty patch
  // still gets its line end, which makes an empty line.
  for (int r = 0; r < 36; ++r) text += (r == patchLine ? patch : row) + lineEnd;
  return text;
}

// Lower case on purpose: the cells expected below are capitals, so the parser must convert.
const std::string kRow = "0123456789abcdefghijklmnopqrstuvwxyz";

TEST(GridText, AcceptedForms) {
  Cells expected{};
  for (int r = 0; r < 36; ++r)
    for (int c = 0; c < 36; ++c) expected[CellAt(r, c)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[c];
  std::string oneLine;
  for (int r = 0; r < 36; ++r) oneLine += kRow;

  // Each text describes the same grid, so one expected result serves them all. A grid of 36 lines
  // with "\n" takes 36 * 37 = 1332 characters, and the third case cuts the last one to lose the
  // final line end.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"36 lines", Lines(kRow, "\n")},
      {"36 lines, CRLF", Lines(kRow, "\r\n")},
      {"no line end after the last", Lines(kRow, "\n").substr(0, 36 * 37 - 1)},
      {"empty lines after", Lines(kRow, "\n") + "\n\n"},
      {"one line", oneLine},
      {"one line and its end", oneLine + "\r\n"},
      {"byte order mark", "\xEF\xBB\xBF" + Lines(kRow, "\n")},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto cells = ParseGridText(c.text, error);
    // ASSERT stops before the dereference below when the parse gave nothing.
    ASSERT_TRUE(cells) << c.name << ": " << error;
    EXPECT_EQ(*cells, expected) << c.name;
  }

  // A space, a dot and a dash are empty cells.
  std::string error;
  std::string row = kRow;
  // The three marks for an empty cell go in the first, second and last columns, where trimming the
  // line would shift or shorten it.
  row[0] = ' ';
  row[1] = '.';
  row[35] = '-';
  const auto cells = ParseGridText(Lines(row, "\n"), error);
  ASSERT_TRUE(cells) << error;
  EXPECT_EQ((*cells)[CellAt(4, 0)], '\0');
  EXPECT_EQ((*cells)[CellAt(4, 1)], '\0');
  EXPECT_EQ((*cells)[CellAt(4, 35)], '\0');
  // The neighbour still holds its own symbol, so the empty cells kept their places.
  EXPECT_EQ((*cells)[CellAt(4, 2)], '2');
}

TEST(GridText, RefusedWithTheLineAndColumnNamed) {
  // 30 characters, so the error names column 31, the first one missing.
  std::string tooShort = kRow.substr(0, 30);
  std::string oneLine;
  for (int r = 0; r < 36; ++r) oneLine += kRow;
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"a wrong character", Lines(kRow, "\n", 2, "0123*" + kRow.substr(5)),
       "Ligne 3, colonne 5 : « * » n'est ni un symbole (0 à 9, A à Z) ni une case vide (espace, point ou tiret)."},
      {"an accented letter", Lines(kRow, "\n", 35, "é" + kRow.substr(1)),
       "Ligne 36, colonne 1 : « é » n'est ni un symbole (0 à 9, A à Z) ni une case vide (espace, point ou tiret)."},
      {"a tab", Lines(kRow, "\n", 0, kRow.substr(0, 35) + "\t"),
       "Ligne 1, colonne 36 : une tabulation n'est ni un symbole (0 à 9, A à Z) ni une case vide (espace, point ou "
       "tiret)."},
      {"a short line", Lines(kRow, "\n", 9, tooShort),
       "Ligne 10, colonne 31 : la ligne s'arrête là, une grille en a 36."},
      {"a long line", Lines(kRow, "\n", 20, kRow + "0"),
       "Ligne 21, colonne 37 : la ligne est trop longue, une grille en a 36."},
      {"35 lines", Lines(kRow, "\n").substr(37),
       "Le texte collé a 35 lignes : une grille en a 36 de 36 caractères, ou une seule de 1296."},
      {"37 lines", Lines(kRow, "\n") + kRow,
       "Le texte collé a 37 lignes : une grille en a 36 de 36 caractères, ou une seule de 1296. La ligne 37 est de "
       "trop."},
      {"an empty line inside", Lines(kRow, "\n", 5, ""), "Ligne 6, colonne 1 : la ligne s'arrête là, une grille en a 36."},
      {"nothing", "\n\n", "Le texte collé est vide : une grille a 36 lignes de 36 caractères, ou une ligne de 1296."},
      {"one line too short", oneLine.substr(1), "Ligne 1, colonne 1296 : la ligne s'arrête là, une grille en a 1296."},
      {"one line with a wrong character", oneLine.substr(0, 700) + "!" + oneLine.substr(701),
       "Ligne 1, colonne 701 : « ! » n'est ni un symbole (0 à 9, A à Z) ni une case vide (espace, point ou tiret)."},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseGridText(c.text, error)) << c.name;
    // The whole sentence is compared, so a change of wording in the parser has to be made here as
    // well.
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(GridText, CopiedTextPastesBack) {
  Cells cells{};
  // The first cell, one in the middle and the last: an offset or a swap of row and column would
  // move at least one of them.
  cells[0] = 'A';
  cells[CellAt(17, 3)] = '9';
  cells[1295] = 'Z';
  const std::string text = GridText(cells);
  // 36 symbols and a "\n" per line, the last line included.
  EXPECT_EQ(text.size(), 36u * 37u);
  // Empty cells are copied as dots, which the parser reads back as '\0'.
  EXPECT_EQ(text.substr(0, 37), "A" + std::string(35, '.') + "\n");
  std::string error;
  const auto back = ParseGridText(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, cells);
}

}  // namespace
