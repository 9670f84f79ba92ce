/*
 * Checks that a saved game survives being written and read, and that a damaged or hand-edited one
 * gives back what can be understood. Game states are built in memory, turned into text by
 * FormatGameFile and read back by ParseGameFile, whose result carries the state, the format
 * version and one sentence for each thing left out; ExpectSame then compares the states. Other
 * tests start from the text of a small grid, append game lines and look for the exact French
 * sentences, so line numbers in those sentences depend on the grid taking 36 lines. The tests that
 * touch the disk go through SaveGameFile and LoadGameFile in a temporary folder each makes and
 * removes for itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game_file.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "symbols.h"

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using namespace mosalix::game;

// A valid solved grid (the pattern the grid-file tests use).
char SolvedAt(int cell) {
  // Rows and columns count from 0. Each row is the symbols in order, shifted by (r % 6) * 6 + r /
  // 6, a number that differs for all 36 rows, so no column repeats a symbol. Within a band of six
  // rows the shift grows by 6, so a 6 by 6 block holds each symbol once. Row 4, column 11 gives 4
  // * 6 + 0 + 11 = 35, the last symbol, Z.
  const int r = CellRow(cell), c = CellColumn(cell);
  return Symbols[static_cast<std::size_t>(((r % 6) * 6 + r / 6 + c) % 36)];
}

// A game well on its way: the givens are a third of the solution, the person
// has typed another third (one of them wrong), every empty cell has notes,
// hints have struck candidates, some cells are painted, the time and the
// puzzle's seed and level are known.
GameState FullGame() {
  GameState state;
  // The fixed seed makes two calls build the same game, so a failure can be repeated and the
  // expected bytes do not change between runs.
  std::mt19937_64 random(7);
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::size_t at = static_cast<std::size_t>(cell);
    const int third = static_cast<int>(random() % 3);
    if (third == 0) {
      // The given and the cell are set together because the reader leaves out a given that differs
      // from its cell, and the round trip expects nothing left out.
      state.cells[at] = state.givens[at] = SolvedAt(cell);
    } else if (third == 1) {
      state.cells[at] = SolvedAt(cell);
    } else {
      state.notes[at] = random() & kFullMask;
      // Symbols already noted are masked out, so no candidate is both noted and struck in the same
      // cell.
      state.struck[at] = random() & kFullMask & ~state.notes[at];
    }
    if (random() % 4 == 0) state.background[at] = random() & 0xFFFFFF;
    if (random() % 5 == 0) state.symbol[at] = random() & 0xFFFFFF;
  }
  state.cells[static_cast<std::size_t>(CellAt(4, 11))] = 'Y';  // the wrong entry (Z is right), wherever the third fell
  // If the draw made this cell a given, it would still say Z while the cell now says Y, and
  // reading would leave that given out. Clearing it makes the Y an entry of the person's.
  state.givens[static_cast<std::size_t>(CellAt(4, 11))] = '\0';
  state.background[0] = 0xFFFFFF;  // painted white: not the default colour
  state.elapsedMs = 5'432'109;
  // The largest 64-bit value, 2^64 - 1, so a seed read through a signed or a floating type would
  // not come back the same. One more is refused in MalformedValuesAreEachNamed.
  state.seed = 18'446'744'073'709'551'615u;
  state.level = "extrême";
  return state;
}

// Uses EXPECT rather than ASSERT, so one run reports all the fields that differ. A field added to
// GameState must be added here, and be set in FullGame, or the round trip will not notice its
// loss.
void ExpectSame(const GameState& a, const GameState& b) {
  EXPECT_EQ(a.cells, b.cells);
  EXPECT_EQ(a.givens, b.givens);
  EXPECT_EQ(a.notes, b.notes);
  EXPECT_EQ(a.struck, b.struck);
  EXPECT_EQ(a.background, b.background);
  EXPECT_EQ(a.symbol, b.symbol);
  EXPECT_EQ(a.elapsedMs, b.elapsedMs);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.level, b.level);
}

std::string Joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& s : sentences) text += s + "\n";
  return text;
}

// A small grid: L1 holds 0..9 (the first five givens), the rest is empty.
std::string SmallGrid() {
  std::string grid;
  for (int r = 0; r < kSide; ++r) {
    // Each row is 36 characters and a CR LF, 38 bytes, which makes 1368 for the grid. Replacing
    // ten spaces by ten digits keeps that width, and the tests that compute a byte offset count on
    // it.
    std::string row(kSide, ' ');
    if (r == 0) row.replace(0, 10, "0123456789");
    grid += row + "\r\n";
  }
  return grid;
}

// A row of givens has one character for each of its 36 columns, and a dot stands for no given. The
// digits agree with the first cells of SmallGrid, so the row is taken whole when read over that
// grid.
constexpr const char* kGivenRow = "donnees L1 01234...............................";

// Compares both ways: the state read back equals the one written, and formatting it again gives
// the same bytes. The second check would also catch a difference in the text that the parsed state
// hides.
TEST(GameFile, RoundTripOfAFullGameGivesItBackExactly) {
  const GameState game = FullGame();
  const std::string bytes = FormatGameFile(game);
  std::string error;
  const std::optional<GameFileRead> read = ParseGameFile(bytes, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->leftOut, std::vector<std::string>()) << Joined(read->leftOut);
  EXPECT_EQ(read->version, kGameFileVersion);
  ExpectSame(read->state, game);
  // Written again, the same bytes: nothing drifts from one save to the next.
  EXPECT_EQ(FormatGameFile(read->state), bytes);
}

TEST(GameFile, AnEmptyGameAndAGameWithoutPuzzleRoundTrip) {
  GameState empty;
  GameState typed;
  typed.cells[100] = 'K';
  // Bit n of a mask stands for symbol n, so 0b101 notes 0 and 2.
  typed.notes[7] = 0b101;  // notes without any given
  for (const GameState& game : {empty, typed}) {
    std::string error;
    const std::optional<GameFileRead> read = ParseGameFile(FormatGameFile(game), error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->leftOut.empty()) << Joined(read->leftOut);
    ExpectSame(read->state, game);
  }
  // No puzzle: no line of givens at all.
  EXPECT_EQ(FormatGameFile(empty).find("donnees"), std::string::npos);
}

TEST(GameFile, TheFirst36LinesAreTheGridFileOfTheCells) {
  const GameState game = FullGame();
  const std::string bytes = FormatGameFile(game);
  MemoryGrid grid;
  // The same cells are put in a grid of the other kind and written by the grid files' own writer,
  // so the two formats are compared through separate code and not against a text typed here.
  for (int cell = 0; cell < kCellCount; ++cell) grid.WriteCellText(CellNumberOf(cell), game.cells[static_cast<std::size_t>(cell)]);
  const std::string gridFile = gridfile::GridFileText(grid);
  ASSERT_EQ(gridFile.size(), 1368u);
  EXPECT_EQ(bytes.substr(0, gridFile.size()), gridFile);
  // The header follows the 1368 grid bytes directly: 16 characters and a CR LF make 18.
  EXPECT_EQ(bytes.substr(gridFile.size(), 18), "mosalix-partie 1\r\n");

  // The grid files' own loader reads the grid of a saved game.
  char folder[] = "/tmp/game-file-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/partie.sdkp";
  std::string error;
  ASSERT_TRUE(SaveGameFile(path, game, error)) << error;
  gridfile::GridTexts texts;
  const gridfile::LoadResult loaded = gridfile::ReadGridFile(path, texts);
  // Complete, although game lines follow the grid: the grid loader must not take them for an
  // error.
  EXPECT_EQ(loaded.status, gridfile::LoadStatus::Complete) << loaded.message;
  EXPECT_EQ(texts, game.cells);
  fs::remove_all(folder);
}

TEST(GameFile, SaveAndLoadThroughTheSafeWrite) {
  char folder[] = "/tmp/game-file-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/partie.sdkp";
  GameState first;
  first.cells[0] = first.givens[0] = '7';
  std::string error;
  ASSERT_TRUE(SaveGameFile(path, first, error)) << error;
  // Gives the old file a mode that can be recognised on the one that replaces it.
  chmod(path.c_str(), 0640);
  const GameState second = FullGame();
  // While the new game is written, the file still holds the old one whole.
  std::string whileWriting;
  gridfile::StoreOptions options;
  // The store calls this while the new game is being saved but before it takes the file's name, so
  // the path must still lead to the old bytes. If it were never called, whileWriting would stay
  // empty and the comparison below would fail.
  options.beforeNaming = [&] {
    std::ifstream in(path, std::ios::binary);
    whileWriting.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  ASSERT_TRUE(SaveGameFile(path, second, error, options)) << error;
  EXPECT_EQ(whileWriting, FormatGameFile(first));
  std::optional<GameFileRead> read = LoadGameFile(path, error);
  ASSERT_TRUE(read) << error;
  ExpectSame(read->state, second);
  // Replaced as a grid file is: the mode kept, no temporary file left.
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The one entry is the game itself, as directory_iterator skips the dot entries. A temporary
  // file left beside it would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // Failures name the file, in French.
  EXPECT_FALSE(SaveGameFile(std::string(folder) + "/absent/partie.sdkp", second, error));
  EXPECT_NE(error.find("Impossible de créer le fichier « " + std::string(folder) + "/absent/partie.sdkp »"),
            std::string::npos)
      << error;
  EXPECT_FALSE(LoadGameFile(std::string(folder) + "/absent.sdkp", error));
  EXPECT_NE(error.find("Impossible d'ouvrir le fichier"), std::string::npos) << error;
  EXPECT_FALSE(LoadGameFile(folder, error, gridfile::FileKinds::RegularOnly));
  EXPECT_NE(error.find("c'est un dossier"), std::string::npos) << error;
  fs::remove_all(folder);
}

// Lines after the grid, as a person may have edited them, and what is read.
struct EditCase {
  const char* name;
  std::vector<std::string> lines;  // after the 36 lines of SmallGrid()
  // The number of sentences must match exactly, so a sentence too many fails the case just as a
  // missing one does.
  std::vector<std::string> leftOut;  // a piece of each sentence, in order
  // The version the reader reports: 0 when no readable header was found, and the file's own number
  // even when it is newer than this program's.
  int version;
  // Looks at the state that was read; may be empty when the sentences alone matter.
  std::function<void(const GameState&)> check;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase. Without it a failing case would be shown as raw bytes instead of by its name.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class HandEdited : public testing::TestWithParam<EditCase> {};

TEST_P(HandEdited, TakesWhatItUnderstandsAndNamesTheRest) {
  const EditCase& c = GetParam();
  std::string bytes = SmallGrid();
  for (const std::string& line : c.lines) bytes += line + "\r\n";
  std::string error;
  const std::optional<GameFileRead> read = ParseGameFile(bytes, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->version, c.version);
  // The grid is always taken.
  EXPECT_EQ(std::string(read->state.cells.begin(), read->state.cells.begin() + 10), "0123456789");
  // Stops the test on a mismatch, since the loop below indexes both lists with the same i.
  ASSERT_EQ(read->leftOut.size(), c.leftOut.size()) << Joined(read->leftOut);
  for (std::size_t i = 0; i < c.leftOut.size(); ++i) {
    EXPECT_NE(read->leftOut[i].find(c.leftOut[i]), std::string::npos) << read->leftOut[i];
  }
  // Calling an empty std::function throws, so the cases given kNoCheck must be skipped here.
  if (c.check) c.check(read->state);
}

const auto kNoCheck = std::function<void(const GameState&)>();

// Each case gives lines, expected sentences, version and check. Some rules show only in the
// sentences: blank lines after "fin" are not counted, so "graine 9", a blank and "n'importe quoi"
// make 2 lines; the first line that is not blank must be the header, and one found later does not
// help; a missing "fin" is named but the facts before it are kept; bytes that cannot be printed
// are shown as hexadecimal escapes.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandEdited,
    testing::Values(
        EditCase{"EveryFactInAnyOrderAnyCaseWithCommentsAndBlankLines",
                 {"", "# une partie", "MOSALIX-PARTIE 1", "niveau Extreme", "  graine   42", "temps-ms 1000",
                  "ENCRE l36c36 #00ff00", "fond L1C11 123abc", "barres L2C1 zy", "notes L2C1 0a1b", "notes L2C2",
                  kGivenRow, "fin", "", "# fini"},
                 {},
                 1,
                 [](const GameState& s) {
                   // The file says "Extreme": neither case nor the missing accent matters, and the
                   // state gets the accented spelling.
                   EXPECT_EQ(s.level, "extrême");
                   EXPECT_EQ(s.seed, 42u);
                   EXPECT_EQ(s.elapsedMs, 1000);
                   EXPECT_EQ(s.symbol[kCellCount - 1], 0x00FF00u);
                   EXPECT_EQ(s.background[10], 0x123ABCu);
                   // L2C1 is cell 36, the first of the second row. Letters follow the ten digits,
                   // so y is bit 34 and z bit 35, in whatever order they are typed.
                   EXPECT_EQ(s.struck[36], (Mask{1} << 34) | (Mask{1} << 35));
                   EXPECT_EQ(s.notes[36], Mask{0b11} | (Mask{1} << 10) | (Mask{1} << 11));
                   // A "notes" line with a cell and no symbols is accepted as an empty set, with
                   // no sentence for it.
                   EXPECT_EQ(s.notes[37], 0u);
                   // The length is given so that the comparison takes in the NUL: the dot in
                   // column 6 must have left no given.
                   EXPECT_EQ(std::string(s.givens.begin(), s.givens.begin() + 6), std::string("01234\0", 6));
                 }},
        EditCase{"UnknownWordIsNamedTheRestTaken",
                 {"mosalix-partie 1", "couleurs L1C1 #FFFFFF", "graine 5", "fin"},
                 {"Ligne 38 : mot « couleurs » inconnu ; ligne laissée de côté."},
                 1,
                 [](const GameState& s) { EXPECT_EQ(s.seed, 5u); }},
        EditCase{"NewerVersionKeepsWhatItKnows",
                 {"mosalix-partie 3", "minuteur 12", "notes L1C12 AB", "fin"},
                 {"partie de la version 3, plus récente que celle que ce programme lit (1)", "Ligne 38 : mot « minuteur »"},
                 3,
                 [](const GameState& s) { EXPECT_EQ(s.notes[11], (Mask{1} << 10) | (Mask{1} << 11)); }},
        EditCase{"MalformedValuesAreEachNamed",
                 {"mosalix-partie 1", "notes L37C1 12", "notes L1C01 12", "notes L1C11 1!", "fond L1C11 #12345G",
                  "encre L1C11", "temps-ms -5", "graine 18446744073709551616", "niveau dur", "donnees L0 " + std::string(36, '.'),
                  "donnees L2 ....", "donnees L3 " + std::string(35, '.') + "*", "barres L1C11 1 2", "fin de partie", "fin"},
                 {"Ligne 38 : case « L37C1 » illisible", "Ligne 39 : case « L1C01 » illisible",
                  "Ligne 40 : symboles « 1! » illisibles", "Ligne 41 : couleur « #12345G » illisible",
                  "Ligne 42 : « encre » attend 2 valeurs, pas 1", "Ligne 43 : durée « -5 » illisible",
                  "Ligne 44 : graine « 18446744073709551616 » illisible", "Ligne 45 : niveau « dur » inconnu",
                  "Ligne 46 : ligne de la grille « L0 » illisible", "Ligne 47 : la ligne des données doit avoir 36 caractères, pas 4",
                  "Ligne 48 : caractère « * » interdit dans les données, colonne 36", "Ligne 49 : « barres » attend 2 valeurs, pas 3",
                  "Ligne 50 : « fin » n'attend aucune valeur, pas 2"},
                 1,
                 [](const GameState& s) {
                   // "1!" holds one good symbol, yet the whole line is refused: a value is taken
                   // entire or not at all, and the field keeps its default. The same holds for the
                   // fields below.
                   EXPECT_EQ(s.notes[10], 0u);
                   EXPECT_EQ(s.background[10], kDefaultColour);
                   EXPECT_EQ(s.elapsedMs, 0);
                   EXPECT_FALSE(s.seed);
                   // "fin de partie" is refused as a line and does not end the game: the plain
                   // "fin" after it is still accepted, with no sentence about lines past the end
                   // or a missing one.
                   EXPECT_EQ(s.level, "");
                 }},
        EditCase{"AFactGivenTwiceKeepsTheFirst",
                 {"mosalix-partie 1", "temps-ms 10", "notes L1C11 1", kGivenRow, "temps-ms 20", "notes l1c11 2",
                  "donnees L1 " + std::string(36, '.'), "fin"},
                 {"Ligne 41 : deuxième ligne pour le temps (la première est la ligne 38) ; ligne laissée de côté.",
                  "Ligne 42 : deuxième ligne pour les notes de L1C11 (la première est la ligne 39)",
                  "Ligne 43 : deuxième ligne pour les données de la ligne L1 (la première est la ligne 40)"},
                 1,
                 [](const GameState& s) {
                   EXPECT_EQ(s.elapsedMs, 10);
                   // "notes l1c11 2" names the same cell in lower case, so it counts as a repeat.
                   // Symbol 1 alone stays, bit 1; the two lines are not merged.
                   EXPECT_EQ(s.notes[10], Mask{0b10});
                   EXPECT_EQ(s.givens[0], '0');
                 }},
        EditCase{"GivensThatDifferFromTheCellsAreLeftOutOnly",
                 {"mosalix-partie 1", "donnees L1 0X2.4.....A.........................", "donnees L2 B...................................",
                  "fin"},
                 {"Données qui diffèrent de la grille, laissées de côté : L1C2 (donnée X, case 1), L1C11 (donnée A, case vide), "
                  "L2C1 (donnée B, case vide)."},
                 1,
                 [](const GameState& s) {
                   // The X at L1C2 is dropped because the cell holds 1, while 2 and 4 on the same
                   // line stay. The literal is split after each \0 because "\02" would be read as
                   // a single octal escape.
                   EXPECT_EQ(std::string(s.givens.begin(), s.givens.begin() + 5), std::string("0\0" "2\0" "4", 5));
                   EXPECT_EQ(s.givens[10], '\0');
                   // B comes from another "donnees" line, yet all three differences share one
                   // sentence: givens are compared with the grid as a whole, not line by line.
                   EXPECT_EQ(s.givens[36], '\0');
                 }},
        EditCase{"NotesAndStrikesOnFilledCellsAreKept",
                 {"mosalix-partie 1", "notes L1C1 0", "barres L1C2 5", "fin"},
                 {},
                 1,
                 [](const GameState& s) {
                   EXPECT_EQ(s.notes[0], 1u);
                   EXPECT_EQ(s.struck[1], Mask{1} << 5);
                 }},
        EditCase{"NoEndLine", {"mosalix-partie 1", "graine 9"}, {"La ligne « fin » manque"}, 1,
                 [](const GameState& s) { EXPECT_EQ(s.seed, 9u); }},
        EditCase{"LinesAfterTheEnd", {"mosalix-partie 1", "fin", "graine 9", "", "n'importe quoi"},
                 {"2 lignes après « fin », à partir de la ligne 39, laissées de côté."}, 1,
                 [](const GameState& s) { EXPECT_FALSE(s.seed); }},
        EditCase{"NoHeader", {"", "graine 9", "mosalix-partie 1", "fin"},
                 {"à partir de la ligne 38, ne sont pas celles d'une partie (pas d'en-tête « mosalix-partie »)"}, 0,
                 [](const GameState& s) { EXPECT_FALSE(s.seed); }},
        EditCase{"HeaderWithoutVersion", {"mosalix-partie un", "graine 9", "fin"},
                 {"Ligne 37 : en-tête « mosalix-partie » sans numéro de version lisible"}, 0,
                 [](const GameState& s) { EXPECT_FALSE(s.seed); }},
        EditCase{"HeaderOfVersionZero", {"mosalix-partie 0", "fin"}, {"sans numéro de version lisible"}, 0, kNoCheck},
        EditCase{"JunkBytesInALine", {"mosalix-partie 1", std::string("\x1b[2J\xff\xfe", 6) + " L1C1", "fin"},
                 {"Ligne 38 : mot « \\x1B[2J\\xFF\\xFE » inconnu"}, 1, kNoCheck},
        EditCase{"TheGridAloneIsAGridFile", {}, {}, 0, kNoCheck}));

TEST(GameFile, LineEndsOfEitherKind) {
  std::string bytes = SmallGrid();
  for (char& ch : bytes) {
    if (ch == '\r') ch = ' ';  // LF only, the trailing spaces past column 36 ignored
  }
  // Mixes the ends on purpose: LF, then CR LF, then a last line with none at all, which must still
  // count as "fin".
  bytes += "mosalix-partie 1\ngraine 3\r\nfin";
  std::string error;
  const std::optional<GameFileRead> read = ParseGameFile(bytes, error);
  ASSERT_TRUE(read) << error;
  EXPECT_TRUE(read->leftOut.empty()) << Joined(read->leftOut);
  EXPECT_EQ(read->state.seed, 3u);
  EXPECT_EQ(read->state.cells[9], '9');
}

TEST(GameFile, AShortOrEndedGridHoldsNoGame) {
  std::string error;
  // Ten lines: a grid whose other rows are empty, as the grid files have it.
  std::string ten;
  // The first row is 36 times B. Repeated symbols are accepted here: reading checks the
  // characters, not the rules of the puzzle.
  for (int r = 0; r < 10; ++r) ten += std::string(kSide, r == 0 ? 'B' : ' ') + "\r\n";
  std::optional<GameFileRead> read = ParseGameFile(ten, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->version, 0);
  EXPECT_TRUE(read->leftOut.empty());
  EXPECT_EQ(read->state.cells[0], 'B');
  // Byte 26 ends the file: what follows is not looked at.
  read = ParseGameFile(SmallGrid().substr(0, 100) + "\x1a" + "mosalix-partie 1\r\ngraine 1\r\nfin\r\n", error);
  // The 100 bytes kept are two whole rows of 38 and 24 characters of the third, so the end mark
  // falls inside a row and the grid is still accepted.
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->version, 0);
  EXPECT_FALSE(read->state.seed);
}

TEST(GameFile, AnInvalidGridIsRefusedWithItsPlace) {
  std::string bytes = SmallGrid() + "mosalix-partie 1\r\nfin\r\n";
  // Offset 80 is two rows of 38 bytes and 4 more; counted from 1, as the message does, that is row
  // 3, column 5.
  bytes[38 * 2 + 4] = '*';  // row 3, column 5
  std::string error;
  EXPECT_FALSE(ParseGameFile(bytes, error));
  EXPECT_EQ(error, "Ce n'est pas une grille valide : caractère « * » interdit à la ligne 3, colonne 5.");

  char folder[] = "/tmp/game-file-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/mauvaise.sdkp";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadGameFile opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_FALSE(LoadGameFile(path, error));
  EXPECT_EQ(error, "Le fichier « " + path + " » n'est pas une grille valide : caractère « * » interdit à la ligne 3, colonne 5.");
  fs::remove_all(folder);
}

TEST(GameFile, HugeInputIsBounded) {
  std::string error;
  // No line end within the bound: no grid at all.
  EXPECT_FALSE(ParseGameFile(std::string(kMaxGameFileBytes + 10, ' '), error));
  EXPECT_NE(error.find("trop grand pour être une grille"), std::string::npos) << error;

  // A grid, then game lines past the bound: the grid and the lines within it.
  std::string bytes = SmallGrid() + "mosalix-partie 1\r\ngraine 8\r\n";
  while (bytes.size() < kMaxGameFileBytes + 4096) bytes += "# remplissage de la partie\r\n";
  // These two lines lie past the bound, so the level must stay empty. The "fin" is out of reach
  // too, yet the one sentence about the size is all that is expected, with none about a missing
  // end.
  bytes += "niveau moyen\r\nfin\r\n";
  std::optional<GameFileRead> read = ParseGameFile(bytes, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->state.seed, 8u);
  EXPECT_EQ(read->state.level, "");
  ASSERT_EQ(read->leftOut.size(), 1u) << Joined(read->leftOut);
  EXPECT_EQ(read->leftOut[0], "Le fichier dépasse 1 Mio : ce qui suit est laissé de côté.");

  // The same from a file, read no further than the bound.
  char folder[] = "/tmp/game-file-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/grande.sdkp";
  std::ofstream(path, std::ios::binary) << bytes;
  read = LoadGameFile(path, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->state.seed, 8u);
  ASSERT_EQ(read->leftOut.size(), 1u) << Joined(read->leftOut);
  fs::remove_all(folder);
}

TEST(GameFile, ManyBadLinesAreCountedPastTheFirstTwenty) {
  std::string bytes = SmallGrid() + "mosalix-partie 1\r\n";
  for (int i = 0; i < 1000; ++i) bytes += "notes L99C1 1\r\n";
  bytes += "fin\r\n";
  std::string error;
  const std::optional<GameFileRead> read = ParseGameFile(bytes, error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->leftOut.size(), 21u);
  EXPECT_NE(read->leftOut[19].find("Ligne 57 :"), std::string::npos);
  EXPECT_EQ(read->leftOut[20], "Et 980 autres lignes laissées de côté.");
}

// Random damage to a saved game never crashes the reader; whatever it
// takes is consistent: a given is always the symbol of its cell, every mask
// stays within the 36 symbols, and it comes back unchanged from a save.
TEST(GameFile, DamagedFilesNeverCrashAndStayConsistent) {
  const std::string good = FormatGameFile(FullGame());
  // A fixed seed, so that a failing round comes back when the same build is run again.
  std::mt19937 random(35);
  int read = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    const int damage = 1 + static_cast<int>(random() % 40);
    for (int d = 0; d < damage; ++d) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        // May ask for more bytes than are left; erase then stops at the end of the string.
        case 1: bytes.erase(at, random() % 64); break;
        default: bytes.insert(at, std::string(random() % 8, static_cast<char>(random()))); break;
      }
      // The next turn takes a remainder by the size, which must not be 0.
      if (bytes.empty()) bytes = "x";
    }
    std::string error;
    const std::optional<GameFileRead> result = ParseGameFile(bytes, error);
    // A refusal is a fair result when the damage hit the grid, but it must come with a message.
    if (!result) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    ++read;
    // Twenty named lines and their count make 21; the limit leaves some room for sentences about
    // the file as a whole, while still showing that the list does not grow with the damage.
    EXPECT_LE(result->leftOut.size(), 30u);
    for (int cell = 0; cell < kCellCount; ++cell) {
      const std::size_t at = static_cast<std::size_t>(cell);
      const char given = result->state.givens[at];
      if (given != '\0') {
        EXPECT_EQ(given, result->state.cells[at]) << cell;
      }
      EXPECT_EQ(result->state.notes[at] & ~kFullMask, 0u);
      EXPECT_EQ(result->state.struck[at] & ~kFullMask, 0u);
    }
    EXPECT_GE(result->state.elapsedMs, 0);
    // What was taken is a game of its own: written and read again, the same.
    const std::optional<GameFileRead> again = ParseGameFile(FormatGameFile(result->state), error);
    ASSERT_TRUE(again) << error;
    // Nothing may be left out the second time: a state the reader produced must be one that the
    // writer can express and the reader accept in full.
    EXPECT_TRUE(again->leftOut.empty()) << Joined(again->leftOut);
    ExpectSame(again->state, result->state);
  }
  // If all the rounds were refused, the checks in the loop would never have run and the test would
  // pass for nothing.
  EXPECT_GT(read, 0);  // the damage is not all in the grid
}

TEST(GameFileName, TheRuleOfTheExtension) {
  struct Case {
    const char* chosen;
    const char* saved;
    bool isGame;
  };
  // An ending of .sdkp is kept as typed, .sdk in either case becomes .sdkp, and anything else has
  // .sdkp added, so partie.txt gives partie.txt.sdkp. Only the end of the path counts, not a
  // folder called dossier.sdk. A file named just .sdk is treated as having the extension, which
  // std::filesystem's own extension() would not do, and sdkp without a dot has none.
  for (const Case& c : {Case{"partie.sdkp", "partie.sdkp", true}, Case{"PARTIE.SDKP", "PARTIE.SDKP", true},
                        Case{"partie.sdk", "partie.sdkp", false}, Case{"partie.SDK", "partie.sdkp", false},
                        Case{"partie", "partie.sdkp", false}, Case{"partie.txt", "partie.txt.sdkp", false},
                        Case{"dossier.sdk/partie", "dossier.sdk/partie.sdkp", false},
                        Case{"a/.sdk", "a/.sdkp", false}, Case{"sdkp", "sdkp.sdkp", false}}) {
    EXPECT_EQ(GameFileName(c.chosen), c.saved) << c.chosen;
    EXPECT_EQ(IsGameFileName(c.chosen), c.isGame) << c.chosen;
    // Whatever was chosen, the name that comes out must be recognised as a game's, or a game saved
    // under it would not be known as one later.
    EXPECT_TRUE(IsGameFileName(GameFileName(c.chosen))) << c.chosen;
  }
}

}  // namespace
