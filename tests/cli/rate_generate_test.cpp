// sdk36 rate and sdk36 generate as processes, as a user or a script runs them.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "json.h"
#include "process.h"
#include "puzzle_cli.h"
#include "puzzle_grids.h"
#include "rating.h"
#include "spread.h"

extern char** environ;

namespace mosalix::puzzle {
namespace {

namespace fs = std::filesystem;

using proctest::ReadAll;

using proctest::Json;
using proctest::JsonReader;

// sdk36 is run by PuzzleCliTest (puzzle_cli.h).
using proctest::Outcome;

// The grids of "run" format text: 36 lines of 36 characters each, grids
// separated by one empty line.
std::vector<Cells> ParseGrids(const std::string& text) {
  std::vector<Cells> grids;
  std::istringstream lines(text);
  std::string line;
  Cells cells{};
  int row = 0;
  while (std::getline(lines, line)) {
    if (row == kSide) {
      EXPECT_EQ(line, "") << "no empty line between two grids";
      row = 0;
      continue;
    }
    EXPECT_EQ(line.size(), static_cast<std::size_t>(kSide)) << line;
    for (int c = 0; c < kSide && c < static_cast<int>(line.size()); ++c) {
      cells[static_cast<std::size_t>(row * kSide + c)] = line[static_cast<std::size_t>(c)] == ' ' ? '\0' : line[static_cast<std::size_t>(c)];
    }
    if (++row == kSide) grids.push_back(cells);
  }
  EXPECT_EQ(row, kSide) << "the last grid is cut short";
  return grids;
}

// ---- rate ----------------------------------------------------------------

struct RateRun {
  const char* name;
  std::string file;  // in this folder's grids, or "bench36/..." in the shared ones
  int exit;
  std::vector<std::string> says;  // lines the report holds
  friend void PrintTo(const RateRun& r, std::ostream* os) { *os << r.name; }
};

class RateCommand : public PuzzleCliTest, public ::testing::WithParamInterface<RateRun> {};

TEST_P(RateCommand, ReportsInFrenchWithTheExitStatusOfCheck) {
  const RateRun& t = GetParam();
  const std::string path = t.file.rfind("bench36/", 0) == 0 ? Bench(t.file.substr(8)) : Grid(t.file);
  const Outcome o = Run({"rate", path});
  EXPECT_EQ(o.exit, t.exit) << o.err;
  EXPECT_EQ(o.err, "");
  for (const std::string& line : t.says) EXPECT_NE(o.out.find(line + "\n"), std::string::npos) << line << "\n" << o.out;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, RateCommand,
    ::testing::Values(
        RateRun{"Facile", "bench36/unique-1.sdk", 0,
                {"Données : 599 cases remplies sur 1296.", "Verdict : une seule solution.", "Niveau : facile."}},
        RateRun{"Moyen", "moyen-1.sdk", 0, {"Niveau : moyen."}},
        RateRun{"Difficile", "difficile-1.sdk", 0, {"Niveau : difficile."}},
        RateRun{"Extreme", "extreme-1.sdk", 0, {"Niveau : extrême."}},
        RateRun{"Several", "bench36/changed-2.sdk", 3,
                {"Verdict : plusieurs solutions.", "Pas de niveau : la grille a plusieurs solutions."}},
        RateRun{"None", "bench36/changed-1.sdk", 4,
                {"Verdict : aucune solution.", "Pas de niveau : la grille n'a aucune solution."}}),
    [](const ::testing::TestParamInfo<RateRun>& info) { return std::string(info.param.name); });

// One line per technique, its French name and its count, in the order of
// difficulty; the search counted once on a grid that needs it.
TEST_F(PuzzleCliTest, RateListsEveryTechniqueWithItsCount) {
  const Outcome o = Run({"rate", Grid("extreme-1.sdk")});
  ASSERT_EQ(o.exit, 0) << o.err;
  const Rating rating = Rate(testing::LoadGrid("extreme-1.sdk"));
  std::size_t at = o.out.find("Techniques (nombre d'applications) :\n");
  ASSERT_NE(at, std::string::npos) << o.out;
  std::istringstream lines(o.out.substr(at));
  std::string line;
  std::getline(lines, line);
  for (int t = 0; t < kTechniqueCount; ++t) {
    ASSERT_TRUE(std::getline(lines, line));
    const std::string label = TechniqueLabel(static_cast<Technique>(t));
    EXPECT_EQ(line.rfind("  " + label + " ", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), std::to_string(rating.counts[t])) << line;
  }
  EXPECT_EQ(rating.counts[static_cast<int>(Technique::Search)], 1);
  EXPECT_NE(o.out.find("Cases laissées vides par les techniques : " + std::to_string(rating.leftByTechniques) + ".\n"),
            std::string::npos);
}

// The score: in the text and the JSON, the library's; an "extrême" grid
// scored by the chains that finish it, counted apart.
TEST_F(PuzzleCliTest, RateGivesTheScore) {
  for (const char* name : {"moyen-1.sdk", "extreme-1.sdk"}) {
    SCOPED_TRACE(name);
    const Rating rating = Rate(testing::LoadGrid(name), {}, true);
    ASSERT_GT(rating.score, 0);
    EXPECT_EQ(LevelOfScore(rating.score), rating.level);
    const Outcome text = Run({"rate", Grid(name)});
    ASSERT_EQ(text.exit, 0) << text.err;
    EXPECT_NE(text.out.find("\nNote : " + ScoreText(rating.score) + " sur 12.\n"), std::string::npos) << text.out;
    const Outcome o = Run({"rate", Grid(name), "--json"});
    Json json;
    ASSERT_TRUE(JsonReader(o.out).Read(json)) << o.out;
    EXPECT_NEAR(json["score"].number, rating.score, 1e-9);
    if (rating.level == Level::Extreme) {
      EXPECT_EQ(json["chains"]["search"].number, 0);
      EXPECT_GT(json["chains"]["contradiction_chain"].number, 0);
      EXPECT_EQ(json["techniques"]["search"].number, 1);
    } else {
      EXPECT_EQ(json["chains"].kind, Json::Null);
    }
  }
}

// generate --score: a puzzle whose score lies in the range, its level the
// range's; ranges that cannot be are refused.
TEST_F(PuzzleCliTest, GenerateWithinAScoreRange) {
  const std::string file = (dir_ / "scored").string();
  const Outcome o = Run({"generate", "--score", "2-2,2", "--seed", "3", "-o", file});
  ASSERT_EQ(o.exit, 0) << o.err;
  const Rating rating = Rate(testing::LoadGrid(file + ".sdk"));
  EXPECT_EQ(rating.level, Level::Moyen);
  EXPECT_GE(rating.score, 2.0);
  EXPECT_LE(rating.score, 2.2);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--score", "7"}, {"--score", "9-7"}, {"--score", "0-3"}, {"--score", "6-13"}, {"--score", "a-b"},
           {"--level", "facile", "--score", "7-9"}}) {
    std::vector<std::string> args{"generate"};
    args.insert(args.end(), bad.begin(), bad.end());
    const Outcome refused = Run(args);
    EXPECT_EQ(refused.exit, 2) << bad.back();
    EXPECT_TRUE(refused.out.empty());
    const bool level = bad.front() == "--level";
    EXPECT_NE(refused.err.find(level ? "ne sont pas celles du niveau facile" : "L'option « --score » attend"), std::string::npos)
        << refused.err;
  }
}

TEST_F(PuzzleCliTest, RateNamesTheCellsOfAConflict) {
  Cells cells = testing::LoadGrid("moyen-1.solution.sdk");
  for (int i = 0; i < kCellCount; i += 2) cells[static_cast<std::size_t>(i)] = '\0';
  cells[CellNumber(2, 9) - 1] = cells[CellNumber(2, 11) - 1];
  const Outcome o = Run({"rate", Save("conflict.sdk", cells)});
  EXPECT_EQ(o.exit, 4);
  const std::string symbol(1, cells[CellNumber(2, 9) - 1]);
  EXPECT_NE(o.out.find("  Le symbole « " + symbol + " » figure deux fois dans la ligne 3 : ligne 3, colonne 10 et ligne 3, colonne 12.\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("Pas de niveau : des données se contredisent.\n"), std::string::npos);
}

TEST_F(PuzzleCliTest, RateJsonReadsBackWithTheSameFacts) {
  const Outcome o = Run({"rate", Grid("difficile-1.sdk"), "--json"});
  ASSERT_EQ(o.exit, 0) << o.err;
  Json json;
  ASSERT_TRUE(JsonReader(o.out).Read(json)) << o.out;
  const Rating rating = Rate(testing::LoadGrid("difficile-1.sdk"));
  EXPECT_EQ(json["file"].string, Grid("difficile-1.sdk"));
  EXPECT_EQ(json["givens"].number, rating.givens);
  EXPECT_EQ(json["verdict"].string, "one");
  EXPECT_EQ(json["level"].string, "difficile");
  EXPECT_EQ(json["step"].number, 3);
  double placements = 0;
  for (int t = 0; t < kTechniqueCount; ++t) {
    const Json& count = json["techniques"][TechniqueKey(static_cast<Technique>(t))];
    EXPECT_EQ(count.number, rating.counts[t]) << TechniqueKey(static_cast<Technique>(t));
  }
  placements = json["techniques"]["naked_single"].number + json["techniques"]["hidden_single"].number;
  EXPECT_EQ(placements, kCellCount - rating.givens);
  EXPECT_EQ(json["conflicts"].array.size(), 0u);
  // The pace, with the same figures in the text.
  EXPECT_EQ(json["placements_at_start"].number, rating.pace.start);
  EXPECT_EQ(json["fewest_placements"].number, rating.pace.fewest);
  EXPECT_GT(rating.pace.start, rating.pace.fewest) << "a dig leaves the start wider than the narrowest moment";
  const Outcome text = Run({"rate", Grid("difficile-1.sdk")});
  EXPECT_NE(text.out.find("Placements possibles au départ : " + std::to_string(rating.pace.start) +
                          " ; au plus bas de la résolution : " + std::to_string(rating.pace.fewest) + ".\n"),
            std::string::npos)
      << text.out;

  const Outcome several = Run({"rate", Bench("changed-2.sdk"), "--json"});
  EXPECT_EQ(several.exit, 3);
  Json none;
  ASSERT_TRUE(JsonReader(several.out).Read(none)) << several.out;
  EXPECT_EQ(none["verdict"].string, "several");
  EXPECT_EQ(none["level"].kind, Json::Null);
  EXPECT_EQ(none["techniques"].kind, Json::Null);
  EXPECT_EQ(none["placements_at_start"].kind, Json::Null);
  EXPECT_EQ(none["fewest_placements"].kind, Json::Null);
}

// The spread of the givens, in both reports: per symbol (each count, their
// least and most, standard deviation, symbols without any) and per unit.
// A grid of the formula with symbol 0 and three givens of row 5 taken away.
TEST_F(PuzzleCliTest, RateReportsHowTheGivensAreSpread) {
  Cells cells = testing::FormulaGrid();
  for (int i = 0; i < kCellCount; i += 3) cells[static_cast<std::size_t>(i)] = '\0';
  for (char& ch : cells) {
    if (ch == '0') ch = '\0';
  }
  for (int column : {7, 8, 10}) testing::At(cells, 5, column) = '\0';
  const GivenSpread expected = SpreadOf(cells);
  ASSERT_EQ(expected.symbolsWithout, 1);
  const std::string file = Save("spread.sdk", cells);

  const Outcome json = Run({"rate", file, "--json"});
  Json report;
  ASSERT_TRUE(JsonReader(json.out).Read(report)) << json.out;
  const Json& spread = report["spread"];
  double sum = 0;
  for (int s = 0; s < kSymbolCount; ++s) {
    const Json& count = spread["per_symbol"][std::string(1, IndexSymbolChar(s))];
    EXPECT_EQ(count.number, expected.perSymbol[s]) << IndexSymbolChar(s);
    sum += count.number;
  }
  EXPECT_EQ(sum, report["givens"].number);
  EXPECT_EQ(spread["per_symbol"]["0"].number, 0);
  EXPECT_EQ(spread["symbols_without"].number, 1);
  EXPECT_EQ(spread["symbols"]["min"].number, 0);
  EXPECT_EQ(spread["symbols"]["max"].number, expected.symbols.max);
  EXPECT_NEAR(spread["symbol_deviation"].number, expected.symbolDeviation, 0.001);
  EXPECT_GT(expected.symbolDeviation, 1.0);
  EXPECT_EQ(spread["rows"]["min"].number, expected.rows.min);
  EXPECT_EQ(spread["rows"]["max"].number, expected.rows.max);
  EXPECT_LT(expected.rows.min, expected.rows.max) << "row 5 has fewer givens than the others";
  EXPECT_EQ(spread["columns"]["min"].number, expected.columns.min);
  EXPECT_EQ(spread["columns"]["max"].number, expected.columns.max);
  EXPECT_EQ(spread["boxes"]["min"].number, expected.boxes.min);
  EXPECT_EQ(spread["boxes"]["max"].number, expected.boxes.max);

  const Outcome text = Run({"rate", file});
  char deviation[16];
  std::snprintf(deviation, sizeof deviation, "%.1f", expected.symbolDeviation);
  std::replace(deviation, deviation + sizeof deviation, '.', ',');
  const auto range = [](const Range& r) { return std::to_string(r.min) + " à " + std::to_string(r.max); };
  EXPECT_NE(text.out.find("Données par symbole : " + range(expected.symbols) + " (écart type " + deviation +
                          ") ; par ligne : " + range(expected.rows) + " ; par colonne : " + range(expected.columns) +
                          " ; par bloc : " + range(expected.boxes) + ".\nSymbole sans donnée : 0.\n"),
            std::string::npos)
      << text.out;
}

TEST_F(PuzzleCliTest, RateJsonListsTheConflicts) {
  // Column 2 of the formula grid alone, with the given of row 8 made a copy
  // of that of row 10: the same box too, not the same row.
  const Cells formula = testing::FormulaGrid();
  Cells cells{};
  for (int r = 0; r < kSide; ++r) cells[CellNumber(r, 1) - 1] = formula[CellNumber(r, 1) - 1];
  cells[CellNumber(7, 1) - 1] = cells[CellNumber(9, 1) - 1];
  const Outcome o = Run({"rate", Save("conflict.sdk", cells), "--json"});
  EXPECT_EQ(o.exit, 4);
  Json json;
  ASSERT_TRUE(JsonReader(o.out).Read(json)) << o.out;
  EXPECT_EQ(json["verdict"].string, "conflicts");
  ASSERT_EQ(json["conflicts"].array.size(), 2u);
  const Json& column = json["conflicts"].array[0];
  EXPECT_EQ(column["unit"].string, "column");
  EXPECT_EQ(column["index"].number, 2);
  EXPECT_EQ(column["symbol"].string, std::string(1, cells[CellNumber(9, 1) - 1]));
  EXPECT_EQ(column["cells"].array[0]["row"].number, 8);
  EXPECT_EQ(column["cells"].array[1]["row"].number, 10);
  EXPECT_EQ(json["conflicts"].array[1]["unit"].string, "box");
}

// A file name may hold an escape sequence and bytes that are not UTF-8: the
// reports of rate and check show them escaped, never raw on a terminal, and
// their JSON stays valid (a script reads it back).
TEST_F(PuzzleCliTest, ReportsShowAnOddFileNameEscapedAndKeepTheirJsonValid) {
  const std::string odd = "odd\x1b[2J\xff.sdk";
  fs::copy_file(Grid("difficile-1.sdk"), dir_ / odd);
  const std::string path = (dir_ / odd).string();
  for (const char* command : {"rate", "check"}) {
    SCOPED_TRACE(command);
    const Outcome text = Run({command, path});
    EXPECT_EQ(text.exit, 0) << text.err;
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
    EXPECT_EQ(text.out.find('\xff'), std::string::npos);
    EXPECT_NE(text.out.find("odd\\x1B[2J\\xFF.sdk"), std::string::npos) << text.out;

    const Outcome json = Run({command, path, "--json"});
    EXPECT_EQ(json.exit, 0) << json.err;
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(json.out.find('\xff'), std::string::npos) << "not UTF-8, so not JSON";
    EXPECT_NE(json.out.find(R"(odd\u001b[2J\ufffd.sdk)"), std::string::npos) << json.out;
    Json document;
    ASSERT_TRUE(JsonReader(json.out).Read(document)) << json.out;
    EXPECT_EQ(document["file"].string, (dir_ / "odd\x1b[2J\xef\xbf\xbd.sdk").string());
  }
}

TEST_F(PuzzleCliTest, RateStoppedByItsTimeLimitIsUndecided) {
  const Outcome o = Run({"rate", Grid("extreme-1.sdk"), "--timeout", "0.000001"});
  EXPECT_EQ(o.exit, 5) << o.out << o.err;
  EXPECT_NE(o.out.find("Verdict : indécis.\n"), std::string::npos);
}

TEST_F(PuzzleCliTest, RateStopsCleanlyOnCtrlC) {
  // A grid whose verdict takes the search seconds.
  const Outcome o = Run({"rate", Bench("open-1.sdk")}, 500);
  EXPECT_EQ(o.exit, 130);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "Évaluation interrompue (Ctrl-C) : rien n'a été écrit.\n");
}

// ---- generate --------------------------------------------------------------

TEST_F(PuzzleCliTest, GenerateWritesRunFormatGridsThatRateAtTheirLevel) {
  const Outcome o = Run({"generate", "--seed", "11", "--count", "2", "--level", "moyen"});
  ASSERT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::vector<Cells> grids = ParseGrids(o.out);
  ASSERT_EQ(grids.size(), 2u);
  EXPECT_NE(grids[0], grids[1]);
  for (const Cells& grid : grids) {
    const Rating rating = Rate(grid);
    EXPECT_EQ(rating.verdict, Verdict::One);
    EXPECT_EQ(rating.level, Level::Moyen);
  }
  // The second grid of a batch is the first of the next seed; the same seed, the same grids.
  const Outcome next = Run({"generate", "--seed", "12", "--level", "moyen"});
  EXPECT_EQ(ParseGrids(next.out), std::vector<Cells>{grids[1]});
  EXPECT_EQ(Run({"generate", "--seed", "11", "--count", "2", "--level", "moyen"}).out, o.out);
}

TEST_F(PuzzleCliTest, GenerateFacileIsFilledBySdk36Run) {
  const fs::path puzzle = dir_ / "facile.sdk", solution = dir_ / "facile-solution.sdk";
  ASSERT_EQ(Run({"generate", "--seed", "21", "-o", puzzle.string(), "--solution", solution.string()}).exit, 0);
  const Outcome run = Run({"run", puzzle.string()});
  ASSERT_EQ(run.exit, 0);
  const std::vector<Cells> filled = ParseGrids(run.out);
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(filled[0], testing::LoadGrid(solution.string()));
}

TEST_F(PuzzleCliTest, GenerateNamesItsFilesByTheFileNameRule) {
  const Outcome many = Run({"generate", "--seed", "3", "--count", "3", "-o", (dir_ / "lot.txt").string(), "--solution",
                            (dir_ / "sol").string()});
  ASSERT_EQ(many.exit, 0) << many.err;
  EXPECT_EQ(many.out, "");
  for (int i = 1; i <= 3; ++i) {
    const fs::path puzzle = dir_ / ("lot-" + std::to_string(i) + ".sdk");
    const fs::path solution = dir_ / ("sol-" + std::to_string(i) + ".sdk");
    ASSERT_TRUE(fs::exists(puzzle)) << puzzle;
    ASSERT_TRUE(fs::exists(solution)) << solution;
    EXPECT_EQ(fs::file_size(puzzle), 1368u);
    EXPECT_TRUE(search::IsSolution(testing::LoadGrid(puzzle.string()), testing::LoadGrid(solution.string())));
  }
  EXPECT_FALSE(fs::exists(dir_ / "lot.sdk"));

  const Outcome one = Run({"generate", "--seed", "3", "-o", (dir_ / "one.txt").string()});
  ASSERT_EQ(one.exit, 0) << one.err;
  EXPECT_EQ(testing::LoadGrid((dir_ / "one.sdk").string()), testing::LoadGrid((dir_ / "lot-1.sdk").string()));
}

TEST_F(PuzzleCliTest, GenerateWithoutSeedTellsTheSeedThatMakesTheGridAgain) {
  const Outcome o = Run({"generate"});
  ASSERT_EQ(o.exit, 0);
  const std::string prefix = "Graine : ";
  ASSERT_EQ(o.err.rfind(prefix, 0), 0u) << o.err;
  const std::string seed = o.err.substr(prefix.size(), o.err.find(' ', prefix.size()) - prefix.size());
  EXPECT_EQ(o.err, "Graine : " + seed + " (« --seed " + seed + " » refait les mêmes grilles).\n");
  EXPECT_EQ(Run({"generate", "--seed", seed}).out, o.out);
}

TEST_F(PuzzleCliTest, GenerateTakesTheLevelWithOrWithoutItsAccent) {
  const Outcome accented = Run({"generate", "--seed", "1", "--level", "extrême"});
  ASSERT_EQ(accented.exit, 0) << accented.err;
  EXPECT_EQ(Run({"generate", "--seed", "1", "--level", "extreme"}).out, accented.out);
  const std::vector<Cells> grids = ParseGrids(accented.out);
  ASSERT_EQ(grids.size(), 1u);
  EXPECT_EQ(Rate(grids[0]).level, Level::Extreme);
}

// "expert": a puzzle that the techniques of step 4 finish, and that rate
// says is "expert".
TEST_F(PuzzleCliTest, GenerateMakesAnExpertPuzzle) {
  const std::string path = (dir_ / "expert.sdk").string();
  const Outcome made = Run({"generate", "--seed", "3", "--level", "expert", "-o", path});
  ASSERT_EQ(made.exit, 0) << made.err;
  const Outcome rated = Run({"rate", path});
  EXPECT_EQ(rated.exit, 0);
  EXPECT_NE(rated.out.find("\nNiveau : expert.\n"), std::string::npos) << rated.out;
}

// "extrême" typed with its accent decomposed (e, then the combining
// circumflex), as some keyboards and file names give it, is the same level.
TEST_F(PuzzleCliTest, GenerateTakesTheLevelInEitherUnicodeForm) {
  const Outcome decomposed = Run({"generate", "--seed", "1", "--level", "extre\xCC\x82me"});
  ASSERT_EQ(decomposed.exit, 0) << decomposed.err;
  const std::vector<Cells> grids = ParseGrids(decomposed.out);
  ASSERT_EQ(grids.size(), 1u);
  EXPECT_EQ(Rate(grids[0]).level, Level::Extreme);
}

// The file-name rule acts on the file's name: the folders in front, dots
// and all, stay as typed, from whatever folder sdk36 runs in.
TEST_F(PuzzleCliTest, GenerateAppliesTheFileNameRuleToTheNameOnly) {
  for (const char* folder : {"grilles.d", "x.1", "sub"}) fs::create_directory(dir_ / folder);
  const Outcome o = proctest::Run("/bin/sh",
                                  {"-c",
                                   "cd \"$2\" && \"$1\" generate --seed 1 -o grilles.d/x && \"$1\" generate --seed 1 -o x.1/a "
                                   "&& \"$1\" generate --seed 1 -o ./ab && cd sub && \"$1\" generate --seed 1 -o ../xy",
                                   "sh", SDK36_PATH, dir_.string()},
                                  dir_);
  ASSERT_EQ(o.exit, 0) << o.err;
  for (const char* written : {"grilles.d/x.sdk", "x.1/a.sdk", "ab.sdk", "xy.sdk"}) {
    EXPECT_TRUE(fs::is_regular_file(dir_ / written)) << written;
    EXPECT_EQ(fs::file_size(dir_ / written), 1368u) << written;
  }
  std::set<std::string> top;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) top.insert(entry.path().filename().string());
  EXPECT_EQ(top, (std::set<std::string>{"ab.sdk", "xy.sdk", "grilles.d", "x.1", "sub", "stdout", "stderr"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
}

TEST_F(PuzzleCliTest, GenerateStopsCleanlyOnCtrlCKeepingTheGridsMade) {
  // Two quick grids, then a minimal "extrême" one that takes a minute or more.
  const fs::path out = dir_ / "lot";
  ASSERT_EQ(Run({"generate", "--seed", "5", "--count", "2", "-o", out.string()}).exit, 0);
  const Outcome o = Run({"generate", "--seed", "2", "--level", "extreme", "--minimal", "-o", (dir_ / "x").string()}, 700);
  EXPECT_EQ(o.exit, 130);
  EXPECT_EQ(o.err, "Création interrompue (Ctrl-C) : 0 grille sur 1 faite.\n");
  // Nothing of the interrupted grid, not even a temporary file.
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"lot-1.sdk", "lot-2.sdk", "stdout", "stderr"}));
}

// The pattern asked holds in the grid written: a given in a cell, a given in
// its image in the mirror between the left and right halves.
TEST_F(PuzzleCliTest, GenerateMakesTheSymmetricPatternAsked) {
  const Outcome o = Run({"generate", "--seed", "4", "--symmetry", "mirror", "--level", "moyen"});
  ASSERT_EQ(o.exit, 0) << o.err;
  const std::vector<Cells> grids = ParseGrids(o.out);
  ASSERT_EQ(grids.size(), 1u);
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const std::size_t cell = static_cast<std::size_t>(row * kSide + column);
      const std::size_t image = static_cast<std::size_t>(row * kSide + kSide - 1 - column);
      ASSERT_EQ(grids[0][cell] == '\0', grids[0][image] == '\0') << row << ", " << column;
    }
  }
  EXPECT_EQ(Rate(grids[0]).level, Level::Moyen);
  EXPECT_NE(Run({"generate", "--seed", "4", "--level", "moyen"}).out, o.out);
  EXPECT_EQ(Run({"generate", "--seed", "4", "--level", "moyen", "--symmetry", "none"}).out,
            Run({"generate", "--seed", "4", "--level", "moyen"}).out);
}

struct BadGenerate {
  const char* name;
  std::vector<std::string> args;
  std::string says;
  friend void PrintTo(const BadGenerate& b, std::ostream* os) { *os << b.name; }
};

class GenerateRefuses : public PuzzleCliTest, public ::testing::WithParamInterface<BadGenerate> {};

TEST_P(GenerateRefuses, WithStatus2AndOneFrenchLine) {
  fs::create_symlink("b.sdk", dir_ / "c.sdk");
  fs::create_directory(dir_ / "sub");
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args) {
    if (!a.empty() && a[0] == '@') a = (dir_ / a.substr(1)).string();
  }
  const Outcome o = Run(args);
  EXPECT_EQ(o.exit, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.rfind("sdk36 : ", 0), 0u) << o.err;
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  EXPECT_NE(o.err.find(GetParam().says), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GenerateRefuses,
    ::testing::Values(
        BadGenerate{"UnknownLevel", {"generate", "--level", "impossible"}, "Niveau inconnu « impossible »"},
        BadGenerate{"NegativeSeed", {"generate", "--seed", "-1"}, "« --seed » attend un entier"},
        BadGenerate{"SeedBeyond64Bits", {"generate", "--seed", "18446744073709551616"}, "« --seed » attend un entier"},
        BadGenerate{"SeedNotANumber", {"generate", "--seed", "douze"}, "« --seed » attend un entier"},
        BadGenerate{"NoGrid", {"generate", "--count", "0"}, "« --count » attend un nombre de grilles"},
        BadGenerate{"AFileOperand", {"generate", "grille.sdk"}, "n'attend pas de fichier"},
        BadGenerate{"SameFilesForGridsAndSolutions", {"generate", "-o", "@x.sdk", "--solution", "@x"}, "mêmes fichiers"},
        // The files themselves are compared, not the names as typed.
        BadGenerate{"SolutionIntoTheGridByAnotherPath", {"generate", "--seed", "1", "-o", "@a", "--solution", "@sub/../a"},
                    "mêmes fichiers"},
        BadGenerate{"SolutionIntoTheGridThroughALink", {"generate", "--seed", "1", "-o", "@b", "--solution", "@c"},
                    "mêmes fichiers"},
        BadGenerate{"OutputNamesAFolder", {"generate", "--seed", "1", "-o", "@sub/"}, "pas le dossier"},
        BadGenerate{"SolutionNamesAFolder", {"generate", "--seed", "1", "--solution", "@sub/.."}, "pas le dossier"},
        // "--seed" is no level: the level was forgotten.
        BadGenerate{"LevelForgotten", {"generate", "--level", "--seed", "1"},
                    "L'option « --level » attend une valeur : « --seed » est une autre option."},
        BadGenerate{"UnknownOption", {"generate", "--niveau", "facile"}, "Option inconnue « --niveau »"},
        BadGenerate{"UnknownSymmetry", {"generate", "--symmetry", "diagonal"},
                    "L'option « --symmetry » attend none, rotation ou mirror, pas « diagonal »."},
        BadGenerate{"NoFolderForTheFile", {"generate", "--seed", "1", "-o", "@absent/p.sdk"}, "« "},
        BadGenerate{"RateWithoutFile", {"rate"}, "attend le nom d'un fichier"},
        BadGenerate{"RateBadTimeout", {"rate", "x.sdk", "--timeout", "0"}, "« --timeout » attend un nombre"},
        BadGenerate{"RateMissingFile", {"rate", "@absent.sdk"}, "absent.sdk"}),
    [](const ::testing::TestParamInfo<BadGenerate>& info) { return std::string(info.param.name); });

TEST_F(PuzzleCliTest, HelpShowsRateAndGenerate) {
  const Outcome o = Run({"--help"});
  EXPECT_EQ(o.exit, 0);
  EXPECT_NE(o.out.find("sdk36 rate FICHIER [--timeout SECONDES] [--json]"), std::string::npos);
  EXPECT_NE(o.out.find("sdk36 generate [--level NIVEAU] [--seed N] [--count K] [--minimal] [-o SORTIE] [--solution SORTIE]"),
            std::string::npos);
}

}  // namespace
}  // namespace mosalix::puzzle
