// sdk36 on game files (".sdkp") as processes: hint, explain, check and rate
// tell a game's entries from its givens and name a wrong one, where the same
// grid saved as a plain ".sdk" file is judged as givens alone; hint goes on
// from the struck candidates of a saved game; explain -o and solve -o write a
// game file that keeps what they learned; what a game file holds that cannot
// be read is said on standard error.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game_file.h"
#include "hint.h"
#include "json.h"
#include "puzzle_cli.h"

namespace mosalix::puzzle {
namespace {

using proctest::Json;
using proctest::JsonReader;
using proctest::Outcome;

class GameCliTest : public PuzzleCliTest {
 protected:
  void SetUp() override {
    PuzzleCliTest::SetUp();
    puzzle_ = testing::LoadGrid("moyen-1.sdk");
    solution_ = testing::LoadGrid("moyen-1.solution.sdk");
  }

  std::string SaveGame(const std::string& name, const game::GameState& state) {
    const std::string path = (dir_ / name).string();
    std::string error;
    EXPECT_TRUE(game::SaveGameFile(path, state, error)) << error;
    return path;
  }

  game::GameState Load(const std::string& path) {
    std::string error;
    const std::optional<game::GameFileRead> read = game::LoadGameFile(path, error);
    EXPECT_TRUE(read) << error;
    if (!read) return {};
    EXPECT_TRUE(read->leftOut.empty());
    return read->state;
  }

  // The puzzle with `entries` right entries typed into its first empty cells.
  game::GameState Typed(int entries) {
    game::GameState state;
    state.givens = state.cells = puzzle_;
    for (int cell = 0; cell < kCellCount && entries > 0; ++cell) {
      const std::size_t at = static_cast<std::size_t>(cell);
      if (state.cells[at] != '\0') continue;
      state.cells[at] = solution_[at];
      --entries;
    }
    return state;
  }

  // An empty cell of `cells` and a symbol that no filled peer holds but that
  // is not the solution's (a wrong entry that conflicts with nothing), or
  // with `conflicting`, a symbol a given of its row holds.
  std::pair<int, char> WrongEntry(const Cells& cells, bool conflicting) {
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (cells[static_cast<std::size_t>(cell)] != '\0') continue;
      Mask used = 0;
      for (int other = 0; other < kCellCount; ++other) {
        const char ch = cells[static_cast<std::size_t>(other)];
        const bool peer = other != cell && (CellRow(other) == CellRow(cell) || CellColumn(other) == CellColumn(cell) ||
                                            CellBox(other) == CellBox(cell));
        if (peer && ch != '\0') used |= Mask{1} << (SymbolIndex(ch) - 1);
      }
      const int right = SymbolIndex(solution_[static_cast<std::size_t>(cell)]) - 1;
      for (int s = 0; s < kSymbolCount; ++s) {
        if (s == right || ((used >> s & 1) != 0) != conflicting) continue;
        return {cell, IndexSymbolChar(s)};
      }
    }
    ADD_FAILURE() << "no cell for a wrong entry";
    return {0, '0'};
  }

  Cells puzzle_{}, solution_{};
};

// A wrong entry is named as such by every command that judges a game; the
// same grid as a plain grid file makes the entry a given, and the verdict
// is then the grid's, as it always was.
TEST_F(GameCliTest, AWrongEntryIsNamedAsSuch) {
  for (const bool conflicting : {false, true}) {
    SCOPED_TRACE(conflicting ? "in conflict with a given" : "in conflict with nothing");
    game::GameState state = Typed(3);
    const auto [cell, symbol] = WrongEntry(state.cells, conflicting);
    state.cells[static_cast<std::size_t>(cell)] = symbol;
    const std::string game = SaveGame("partie.sdkp", state);
    const std::string label = CellLabel(cell);
    const std::string wrongLine = "Entrées fausses : 1 (" + label + ").\n";
    const std::string entriesLine = "Partie : 4 entrées (cases remplies depuis les données), 0 candidat barré.\n";

    struct Case {
      const char* command;
      std::string says;
    };
    for (const Case& c : {Case{"hint", "Indice : Erreur : le " + std::string(1, symbol) + " de " + label +
                                           " n'est pas celui de la solution.\n" + wrongLine},
                          Case{"check", "Verdict : une seule solution.\n" + wrongLine},
                          Case{"rate", "Verdict : une seule solution.\n" + wrongLine + "Niveau : moyen.\n"},
                          Case{"explain", "Verdict : une seule solution.\n" + wrongLine +
                                              "Pas d'explication : des entrées ne sont pas celles de la solution.\n"}}) {
      SCOPED_TRACE(c.command);
      const Outcome o = Run({c.command, game});
      EXPECT_EQ(o.exit, 0) << o.err;
      EXPECT_EQ(o.err, "");
      EXPECT_NE(o.out.find("Données : 570 cases remplies sur 1296.\n" + entriesLine), std::string::npos) << o.out;
      EXPECT_NE(o.out.find(c.says), std::string::npos) << o.out;
    }

    // The first 36 lines alone, as a grid file: every filled cell a given,
    // and the grid has no solution, without a word of which cell is wrong.
    const std::string plain = Save("grille.sdk", state.cells);
    const Outcome o = Run({"check", plain});
    EXPECT_EQ(o.exit, 4) << o.out;
    EXPECT_NE(o.out.find("Données : 574 cases remplies sur 1296.\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Verdict : aucune solution.\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("Entrées"), std::string::npos) << o.out;
  }
}

TEST_F(GameCliTest, JsonReportsCarryTheGame) {
  game::GameState state = Typed(2);
  const auto [cell, symbol] = WrongEntry(state.cells, false);
  state.cells[static_cast<std::size_t>(cell)] = symbol;
  state.struck[static_cast<std::size_t>(cell + 1)] = 0b110;  // counted only on an empty cell
  const bool emptyNext = state.cells[static_cast<std::size_t>(cell + 1)] == '\0';
  const std::string game = SaveGame("partie.sdkp", state);
  for (const char* command : {"hint", "check", "rate", "explain"}) {
    SCOPED_TRACE(command);
    const Outcome o = Run({command, game, "--json"});
    ASSERT_EQ(o.exit, 0) << o.err;
    Json json;
    ASSERT_TRUE(JsonReader(o.out).Read(json)) << o.out;
    EXPECT_EQ(json["givens"].number, 570);
    const Json& g = json["game"];
    EXPECT_EQ(g["entries"].number, 3);
    EXPECT_EQ(g["struck"].number, emptyNext ? 2 : 0);
    ASSERT_EQ(g["wrong"].array.size(), 1u) << o.out;
    EXPECT_EQ(g["wrong"].array[0]["row"].number, CellRow(cell) + 1);
    EXPECT_EQ(g["wrong"].array[0]["column"].number, CellColumn(cell) + 1);
  }
  // A grid file's report has no game.
  const Outcome o = Run({"check", Grid("moyen-1.sdk"), "--json"});
  EXPECT_EQ(o.out.find("\"game\""), std::string::npos) << o.out;
}

// The hints of the library applied one after the other, as the window does,
// until one strikes candidates: a hint on the saved game is the next one,
// where the same grid without its struck candidates gives the same step again.
TEST_F(GameCliTest, HintGoesOnFromTheStruckCandidates) {
  Position position;
  position.givens = position.cells = puzzle_;
  HintOptions options;
  options.solution = &solution_;
  Hint applied;
  for (int i = 0; i < kCellCount; ++i) {
    applied = NextHint(position, options);
    ASSERT_EQ(applied.kind, HintKind::Step);
    ApplyStep(applied.step, position);
    bool strikes = false;
    for (const StepCell& c : applied.step.cells) strikes = strikes || c.struck != 0;
    if (strikes) break;
  }
  const Hint next = NextHint(position, options);
  ASSERT_EQ(next.kind, HintKind::Step);
  ASSERT_NE(next.sentence, applied.sentence);

  game::GameState state;
  state.givens = puzzle_;
  state.cells = position.cells;
  state.struck = position.struck;
  const Outcome onGame = Run({"hint", SaveGame("partie.sdkp", state)});
  EXPECT_EQ(onGame.exit, 0) << onGame.err;
  EXPECT_NE(onGame.out.find("Indice : " + next.sentence + "\n"), std::string::npos) << onGame.out;

  const Outcome onGrid = Run({"hint", Save("grille.sdk", position.cells)});
  EXPECT_NE(onGrid.out.find("Indice : " + applied.sentence + "\n"), std::string::npos) << onGrid.out;
}

// explain -o NAME.sdkp on a puzzle whose techniques stall keeps the givens,
// the grid reached and the candidates its steps struck: explain and hint on
// that game go on from the stall, where the plain grid reached starts over.
TEST_F(GameCliTest, ExplainWritesTheGameItReached) {
  const Cells extreme = testing::LoadGrid("extreme-1.sdk");
  ExplainOptions noChains;
  noChains.chains = false;
  const Explanation e = Explain(extreme, noChains);
  ASSERT_EQ(e.verdict, Verdict::One);
  ASSERT_GT(e.left, 0);
  Position expected;
  expected.givens = expected.cells = extreme;
  for (const Step& step : e.steps) ApplyStep(step, expected);
  ASSERT_EQ(expected.cells, e.reached);

  const std::string game = (dir_ / "atteinte.sdkp").string();
  const std::string grid = (dir_ / "atteinte.sdk").string();
  ASSERT_EQ(Run({"explain", Grid("extreme-1.sdk"), "--no-chains", "-o", game}).exit, 0);
  ASSERT_EQ(Run({"explain", Grid("extreme-1.sdk"), "--no-chains", "-o", grid}).exit, 0);
  EXPECT_EQ(proctest::ReadAll(grid).size(), 1368u);

  const game::GameState state = Load(game);
  EXPECT_EQ(state.givens, extreme);
  EXPECT_EQ(state.cells, e.reached);
  EXPECT_EQ(state.struck, expected.struck);
  EXPECT_EQ(state.level, "extrême");
  int struck = 0;
  for (Mask m : state.struck) struck += m != 0;
  EXPECT_GT(struck, 0);

  const Outcome again = Run({"explain", game, "--no-chains"});
  EXPECT_EQ(again.exit, 0) << again.err;
  EXPECT_NE(again.out.find("Les techniques sont bloquées après 0 étape : " + std::to_string(e.left) +
                           " cases restent pour la recherche.\nNiveau de ce qui reste : extrême.\n"),
            std::string::npos)
      << again.out;
  HintOptions noChainsHint;
  noChainsHint.chains = false;
  const Hint next = NextHint(expected, noChainsHint);
  ASSERT_EQ(next.kind, HintKind::Step);
  EXPECT_EQ(next.step.technique, Technique::Search);
  const Outcome hint = Run({"hint", game, "--no-chains"});
  EXPECT_NE(hint.out.find("Indice : " + next.sentence + "\n"), std::string::npos) << hint.out;
  EXPECT_EQ(Run({"hint", grid, "--no-chains"}).out.find("Indice : " + next.sentence), std::string::npos);
}

// solve -o NAME.sdkp: the solution under the puzzle's givens; a game keeps
// what it kept besides, and is solved from its givens.
TEST_F(GameCliTest, SolveWritesAGame) {
  const std::string fromGrid = (dir_ / "resolue.sdkp").string();
  ASSERT_EQ(Run({"solve", Grid("moyen-1.sdk"), "-o", fromGrid}).exit, 0);
  game::GameState state = Load(fromGrid);
  EXPECT_EQ(state.givens, puzzle_);
  EXPECT_EQ(state.cells, solution_);

  game::GameState typed = Typed(5);
  typed.notes[3] = 0b1001;
  typed.background[7] = 0x336699;
  typed.elapsedMs = 90'000;
  typed.seed = 12345;
  typed.level = "moyen";
  const auto [cell, symbol] = WrongEntry(typed.cells, true);
  typed.cells[static_cast<std::size_t>(cell)] = symbol;
  const std::string fromGame = (dir_ / "fin.sdkp").string();
  const Outcome o = Run({"solve", SaveGame("partie.sdkp", typed), "-o", fromGame});
  ASSERT_EQ(o.exit, 0) << o.err;  // the conflicting entry does not stop the givens' solution
  state = Load(fromGame);
  EXPECT_EQ(state.givens, puzzle_);
  EXPECT_EQ(state.cells, solution_);
  EXPECT_EQ(state.notes, typed.notes);
  EXPECT_EQ(state.background, typed.background);
  EXPECT_EQ(state.elapsedMs, 90'000);
  EXPECT_EQ(state.seed, 12345u);
  EXPECT_EQ(state.level, "moyen");
}

// A hand-edited game: what cannot be read is named on standard error, one
// line each, and the command goes on with the rest.
TEST_F(GameCliTest, WhatCannotBeReadIsSaid) {
  std::string bytes = game::FormatGameFile(Typed(1));
  const std::size_t end = bytes.rfind("fin\r\n");
  bytes.insert(end, "minuteur 5\r\nnotes L99C1 4\r\n");
  const std::string path = (dir_ / "éditée.sdkp").string();
  std::ofstream(path, std::ios::binary) << bytes;
  const Outcome o = Run({"hint", path});
  EXPECT_EQ(o.exit, 0);
  const int header = 37 + 36 + 2;  // the header, the 36 givens' lines, temps-ms: the first line added
  EXPECT_EQ(o.err, "sdk36 : « " + path + " » : Ligne " + std::to_string(header) +
                       " : mot « minuteur » inconnu ; ligne laissée de côté.\n"
                       "sdk36 : « " + path + " » : Ligne " + std::to_string(header + 1) +
                       " : case « L99C1 » illisible (L1C1 à L36C36) ; ligne laissée de côté.\n");
  EXPECT_NE(o.out.find("Partie : 1 entrée (cases remplies depuis les données), 0 candidat barré.\n"), std::string::npos)
      << o.out;

  // Without its header, a game file is its grid alone, and says so; a grid
  // file with the same lines after its grid is read as it always was.
  std::string headless = bytes;
  headless.replace(headless.find("mosalix-partie 1"), 16, "partie 1");
  std::ofstream(path, std::ios::binary) << headless;
  const Outcome grid = Run({"hint", path});
  EXPECT_EQ(grid.err, "sdk36 : « " + path + " » : Les lignes qui suivent la grille, à partir de la ligne 37, ne sont pas "
                      "celles d'une partie (pas d'en-tête « mosalix-partie ») : laissées de côté.\n");
  EXPECT_EQ(grid.out.find("Partie :"), std::string::npos) << grid.out;
  const std::string sdk = (dir_ / "grille.sdk").string();
  std::ofstream(sdk, std::ios::binary) << headless;
  EXPECT_EQ(Run({"hint", sdk}).err, "");

  // A game file whose grid is not one is refused as a grid file is.
  bytes[5] = '*';
  std::ofstream(path, std::ios::binary) << bytes;
  const Outcome refused = Run({"check", path});
  EXPECT_EQ(refused.exit, 2);
  EXPECT_EQ(refused.err, "sdk36 : Le fichier « " + path +
                             " » n'est pas une grille valide : caractère « * » interdit à la ligne 1, colonne 6.\n");
}

}  // namespace
}  // namespace mosalix::puzzle
