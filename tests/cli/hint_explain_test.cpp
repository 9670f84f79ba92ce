// sdk36 hint and sdk36 explain as processes: the step or the steps they print
// are those of the library (NextHint, Explain) on the same grid, in the text
// and in the JSON; the verdicts that come first, with the status of check;
// the grid that explain stores; Ctrl-C.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hint.h"
#include "json.h"
#include "puzzle_cli.h"

namespace mosalix::puzzle {
namespace {

using proctest::Json;
using proctest::JsonReader;
using proctest::Outcome;

using StepsCliTest = PuzzleCliTest;

// The expected hint comes from NextHint itself, so these tests compare the process with the
// library and not with stored sentences. Givens and cells get the same grid: each filled cell
// counts as a given, and nothing as entered during play.
Hint LibraryHint(const Cells& grid) {
  Position position;
  position.givens = position.cells = grid;
  return NextHint(position);
}

// The step number of a technique is cast straight to Level, so this holds only while the
// enumerators of Level follow the numbering of StepOf.
std::string LevelOf(Technique t) { return LevelName(static_cast<puzzle::Level>(StepOf(t))); }

// ---- hint ------------------------------------------------------------------

// The sentence, the technique with its level, and every cell with what it
// is to the step, one a line.
TEST_F(StepsCliTest, HintPrintsTheLibrarysNextStep) {
  for (const char* name : {"moyen-1.sdk", "steps/x_wing.sdk", "steps/xy_chain.sdk"}) {
    SCOPED_TRACE(name);
    const Hint hint = LibraryHint(testing::LoadGrid(name));
    // The loop below reads hint.step, which has a meaning for the test only when the kind is Step.
    ASSERT_EQ(hint.kind, HintKind::Step);
    const Outcome o = Run({"hint", Grid(name)});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // Verdict and hint are searched as one string, which also requires the two lines to follow
    // each other directly.
    EXPECT_NE(o.out.find("Verdict : une seule solution.\nIndice : " + hint.sentence + "\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Technique : " + std::string(TechniqueLabel(hint.step.technique)) + ", niveau " +
                         LevelOf(hint.step.technique) + ".\nCases :\n"),
              std::string::npos)
        << o.out;
    for (const StepCell& c : hint.step.cells) {
      // The order of the cases matters: a placement wins over struck candidates, and these win
      // over the pattern, so a cell with both struck and pattern bits is expected as "retire". The
      // test is >= 0 because 0 is itself a symbol index; a negative value means nothing is placed.
      const std::string what = c.placed >= 0  ? "place " + std::string(1, IndexSymbolChar(c.placed))
                               : c.struck != 0 ? "retire " + SymbolList(c.struck)
                                               : "motif " + SymbolList(c.pattern);
      // The newline and two spaces tie the match to the start of a line, and the space after the
      // label keeps it from matching the beginning of a longer label.
      const std::size_t line = o.out.find("\n  " + CellLabel(c.cell) + " ");
      ASSERT_NE(line, std::string::npos) << CellLabel(c.cell) << "\n" << o.out;
      // Only the cell's own line is searched, so the words of another cell cannot satisfy the
      // check. With its newline at 10 and the next at 40, the substring starts at 11 and has 40 -
      // 10 - 1 = 29 characters, 11 to 39.
      EXPECT_NE(o.out.substr(line + 1, o.out.find('\n', line + 1) - line - 1).find(what), std::string::npos)
          << what << "\n" << o.out;
    }
  }
}

TEST_F(StepsCliTest, HintJsonGivesTheCellsAndTheirRoles) {
  const Hint hint = LibraryHint(testing::LoadGrid("steps/xy_chain.sdk"));
  ASSERT_EQ(hint.kind, HintKind::Step);
  const Outcome o = Run({"hint", Grid("steps/xy_chain.sdk"), "--json"});
  ASSERT_EQ(o.exit, 0) << o.err;
  Json json;
  ASSERT_TRUE(JsonReader(o.out).Read(json)) << o.out;
  EXPECT_EQ(json["verdict"].string, "one");
  // Checks that the member is a boolean; the test on a full grid below checks the value true.
  EXPECT_EQ(json["solved"].kind, Json::Bool);
  const Json& step = json["step"];
  EXPECT_EQ(step["technique"].string, TechniqueKey(hint.step.technique));
  EXPECT_EQ(step["label"].string, TechniqueLabel(hint.step.technique));
  EXPECT_EQ(step["level"].string, LevelOf(hint.step.technique));
  EXPECT_EQ(step["sentence"].string, hint.sentence);
  // An assertion and not an expectation, because the loop indexes the JSON array by the library's
  // count.
  ASSERT_EQ(step["cells"].array.size(), hint.step.cells.size());
  for (std::size_t i = 0; i < hint.step.cells.size(); ++i) {
    const StepCell& c = hint.step.cells[i];
    const Json& cell = step["cells"].array[i];
    // Cells are numbered from 0, row after row, while the JSON counts from 1: cell 4 * kSide + 8
    // gives row 5, column 9.
    EXPECT_EQ(cell["row"].number, c.cell / kSide + 1);
    EXPECT_EQ(cell["column"].number, c.cell % kSide + 1);
    EXPECT_EQ(cell["role"].string, c.Role() == CellRole::Pattern ? "pattern" : c.Role() == CellRole::Target ? "target" : "placement");
    // The masks hold one bit per symbol and the JSON one character per symbol, so three set bits
    // expect a string of length 3 and a zero mask an empty one.
    EXPECT_EQ(cell["struck"].string.size(), static_cast<std::size_t>(BitCount(c.struck)));
    EXPECT_EQ(cell["pattern"].string.size(), static_cast<std::size_t>(BitCount(c.pattern)));
  }
  EXPECT_EQ(step["chain"].array.size(), hint.step.chain.size());
}

// One grid without a next step, the exit status both commands must give, and the lines both must
// print. PrintTo lets GoogleTest name the case in its messages instead of dumping the bytes of the
// struct.
struct NoHint {
  const char* name;
  // Kept as a function, so the grid is built when the test body calls it.
  std::function<Cells()> grid;
  int exit;
  std::vector<std::string> says;
  friend void PrintTo(const NoHint& n, std::ostream* os) { *os << n.name; }
};

class HintVerdict : public StepsCliTest, public ::testing::WithParamInterface<NoHint> {};

// The reason first, with the exit status of check, for hint and explain alike.
TEST_P(HintVerdict, SaysWhyThereIsNoStep) {
  const std::string path = Save("grid.sdk", GetParam().grid());
  // What each says: "Pas d'indice", "Pas d'explication", where the table writes XXX.
  const auto expectSays = [&](const Outcome& o, const std::string& what) {
    EXPECT_EQ(o.exit, GetParam().exit) << o.err;
    // Taken by value: the replacement below changes a copy, and the table entry serves again for
    // the second command.
    for (std::string line : GetParam().says) {
      const std::size_t word = line.find("XXX");
      // Three is the length of "XXX": "Pas XXX : la grille a plusieurs solutions." becomes "Pas
      // d'indice : ..." for hint and "Pas d'explication : ..." for explain. A line without the
      // marker, such as the verdict, is searched as it stands.
      if (word != std::string::npos) line.replace(word, 3, what);
      EXPECT_NE(o.out.find(line + "\n"), std::string::npos) << line << "\n" << o.out;
    }
  };
  expectSays(Run({"hint", path}), "d'indice");
  // An output file is asked for on purpose: the checks below require that a refused explanation
  // prints no list of steps and creates no file.
  const Outcome explained = Run({"explain", path, "-o", (dir_ / "out.sdk").string()});
  expectSays(explained, "d'explication");
  EXPECT_EQ(explained.out.find("Étapes"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.sdk"));
}

// The names of the grid builders count rows from 0 and the messages from 1, hence row 4 and "ligne
// 5". The repeated symbol is read from the grid at index 4 * kSide + 8, which is row 5, column 9,
// the second of the two cells named. The lambda turns the name of the case into the test's suffix,
// so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, HintVerdict,
    ::testing::Values(
        NoHint{"Conflicts", testing::TwoEqualGivensInRow4, 4,
               {"  Le symbole « " + std::string(1, testing::TwoEqualGivensInRow4()[4 * kSide + 8]) +
                    " » figure deux fois dans la ligne 5 : ligne 5, colonne 8 et ligne 5, colonne 9.",
                "Pas XXX : des données se contredisent."}},
        NoHint{"NoSolution", testing::NoPlaceForZero, 4,
               {"Verdict : aucune solution.", "Pas XXX : la grille n'a aucune solution."}},
        NoHint{"Several", testing::WithoutRectangle, 3,
               {"Verdict : plusieurs solutions.", "Pas XXX : la grille a plusieurs solutions."}}),
    [](const ::testing::TestParamInfo<NoHint>& info) { return std::string(info.param.name); });

// A full grid is no error: the status stays 0, "solved" is true and "step" is null, where the text
// gives a sentence instead.
TEST_F(StepsCliTest, HintOnAFullGridSaysSo) {
  const Outcome o = Run({"hint", Grid("moyen-1.solution.sdk"), "--json"});
  EXPECT_EQ(o.exit, 0) << o.err;
  Json json;
  ASSERT_TRUE(JsonReader(o.out).Read(json)) << o.out;
  EXPECT_TRUE(json["solved"].boolean);
  EXPECT_EQ(json["step"].kind, Json::Null);
  EXPECT_NE(Run({"hint", Grid("moyen-1.solution.sdk")}).out.find("Pas d'indice : la grille est remplie.\n"),
            std::string::npos);
}

// ---- explain ---------------------------------------------------------------

// One numbered line a step, the library's sentences in its order, the
// techniques used with their counts, and the level; -o stores the grid reached.
TEST_F(StepsCliTest, ExplainPrintsEveryStepAndStoresTheGridReached) {
  for (const char* name : {"steps/x_chain.sdk", "extreme-1.sdk"}) {
    SCOPED_TRACE(name);
    const Explanation e = Explain(testing::LoadGrid(name));
    ASSERT_EQ(e.verdict, Verdict::One);
    const std::string reached = (dir_ / "reached.sdk").string();
    const Outcome o = Run({"explain", Grid(name), "-o", reached});
    ASSERT_EQ(o.exit, 0) << o.err;
    std::istringstream lines(o.out);
    std::string line;
    // Skips the lines before the list of steps. If the heading is missing, the stream runs out
    // here and the next getline assertion fails.
    while (std::getline(lines, line) && line != "Étapes :") {
    }
    const int width = static_cast<int>(std::to_string(e.steps.size()).size());
    for (std::size_t i = 0; i < e.steps.size(); ++i) {
      ASSERT_TRUE(std::getline(lines, line));
      const std::string number = std::to_string(i + 1);
      // Numbers are aligned on the right, to the width of the last one, after an indent of two.
      // With 120 steps the width is 3: step 7 gets 2 + 3 - 1 = 4 spaces and step 120 gets 2.
      EXPECT_EQ(line, std::string(2 + width - number.size(), ' ') + number + ". " + e.steps[i].sentence);
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "Techniques employées (nombre d'étapes) :");
    for (int t = 0; t < kTechniqueCount; ++t) {
      // An unused technique has no line in the text, so it must be skipped before getline, or the
      // lines read would no longer match the techniques.
      if (e.counts[t] == 0) continue;
      ASSERT_TRUE(std::getline(lines, line));
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      EXPECT_EQ(line.rfind(std::string("  ") + TechniqueLabel(static_cast<Technique>(t)) + " ", 0), 0u) << line;
      // The count is what follows the last space, whatever padding stands between it and the
      // label.
      EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), std::to_string(e.counts[t]));
    }
    // The stall line is expected only when cells are left; reading it unconditionally would
    // consume the level line.
    if (e.left > 0) {
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(line, "Les techniques sont bloquées après " + std::to_string(e.steps.size()) + " étapes : " +
                          std::to_string(e.left) + " cases restent pour la recherche.");
    }
    ASSERT_TRUE(std::getline(lines, line));
    // The level is checked against Rate, a separate call of the library, and not against the
    // explanation.
    EXPECT_EQ(line, std::string("Niveau : ") + LevelName(Rate(testing::LoadGrid(name)).level) + ".");
    // The level must be the last line of the output.
    EXPECT_FALSE(std::getline(lines, line)) << line;
    EXPECT_EQ(testing::LoadGrid(reached), e.reached);
  }
}

TEST_F(StepsCliTest, ExplainJsonGivesEveryStep) {
  const Explanation e = Explain(testing::LoadGrid("steps/x_chain.sdk"));
  const Outcome o = Run({"explain", Grid("steps/x_chain.sdk"), "--json"});
  ASSERT_EQ(o.exit, 0) << o.err;
  Json json;
  ASSERT_TRUE(JsonReader(o.out).Read(json)) << o.out.substr(0, 500);
  EXPECT_EQ(json["verdict"].string, "one");
  EXPECT_EQ(json["level"].string, "expert");
  EXPECT_EQ(json["left"].number, 0);
  ASSERT_EQ(json["steps"].array.size(), e.steps.size());
  for (std::size_t i = 0; i < e.steps.size(); ++i) {
    EXPECT_EQ(json["steps"].array[i]["sentence"].string, e.steps[i].sentence);
    EXPECT_EQ(json["steps"].array[i]["technique"].string, TechniqueKey(e.steps[i].technique));
  }
  for (int t = 0; t < kTechniqueCount; ++t) {
    // Unlike the text, the JSON is checked for techniques with a count of 0 too.
    EXPECT_EQ(json["techniques"][TechniqueKey(static_cast<Technique>(t))].number, e.counts[t]);
  }
}

// With --chains, an "extrême" grid explained to the end as the library
// explains it with chains: every step, none for the search, and in the JSON
// each node of a forcing chain with its role, in the order of the reasoning.
TEST_F(StepsCliTest, ExplainWithChainsGoesToTheEnd) {
  ExplainOptions options;
  options.chains = true;
  const Explanation e = Explain(testing::LoadGrid("extreme-1.sdk"), options);
  // A precondition on the grid and the library: the checks for an explanation without search mean
  // something only if the chains leave no cell.
  ASSERT_EQ(e.left, 0);
  const Outcome text = Run({"explain", Grid("extreme-1.sdk"), "--chains"});
  ASSERT_EQ(text.exit, 0) << text.err;
  EXPECT_EQ(text.out.find("pour la recherche"), std::string::npos);
  // Finding the library's last sentence shows that the printed list reaches the end.
  EXPECT_NE(text.out.find(". " + e.steps.back().sentence + "\n"), std::string::npos);
  EXPECT_NE(text.out.find("\nNiveau : extrême.\n"), std::string::npos) << text.out.substr(text.out.size() - 300);

  const Outcome o = Run({"explain", Grid("extreme-1.sdk"), "--chains", "--json"});
  ASSERT_EQ(o.exit, 0) << o.err;
  Json json;
  ASSERT_TRUE(JsonReader(o.out).Read(json));
  EXPECT_EQ(json["left"].number, 0);
  EXPECT_EQ(json["techniques"]["search"].number, 0);
  ASSERT_EQ(json["steps"].array.size(), e.steps.size());
  int chains = 0;
  for (std::size_t i = 0; i < e.steps.size(); ++i) {
    const Step& step = e.steps[i];
    const Json& js = json["steps"].array[i];
    EXPECT_EQ(js["sentence"].string, step.sentence);
    // Step 5 holds the chains and also Search, whose count was checked to be 0 above, so the steps
    // that pass here are forcing chains.
    if (StepOf(step.technique) != 5) continue;
    ++chains;
    // The sizes must agree before the nodes are compared index by index.
    ASSERT_EQ(js["chain"].array.size(), step.chain.size());
    EXPECT_EQ(js["chain"].array.front()["role"].string, "assumption");
    const std::string last = js["chain"].array.back()["role"].string;
    EXPECT_TRUE(last == "contradiction" || last == "result") << last;
    for (std::size_t k = 0; k < step.chain.size(); ++k) {
      const Json& node = js["chain"].array[k];
      EXPECT_EQ(node["row"].number, CellRow(step.chain[k].cell) + 1);
      EXPECT_EQ(node["column"].number, CellColumn(step.chain[k].cell) + 1);
      EXPECT_EQ(node["branch"].number, step.chain[k].branch);
      // A negative symbol marks a node that has none, which the JSON gives as null and not as a
      // number.
      if (step.chain[k].symbol < 0) {
        EXPECT_EQ(node["symbol"].kind, Json::Null);
      }
    }
  }
  // Without a chain among the steps, the checks on nodes above would pass without having run.
  EXPECT_GT(chains, 0);
}

// The chains are the default: explain takes an "extrême" grid to its
// solution as --chains does, byte for byte; --no-chains stops at the stall
// as the library does without chains; both options together are refused.
TEST_F(StepsCliTest, ExplainTakesTheChainsByDefault) {
  const Cells extreme = testing::LoadGrid("extreme-1.sdk");
  const Outcome byDefault = Run({"explain", Grid("extreme-1.sdk")});
  ASSERT_EQ(byDefault.exit, 0) << byDefault.err;
  EXPECT_EQ(byDefault.out.find("pour la recherche"), std::string::npos);
  EXPECT_EQ(byDefault.out.find(TechniqueLabel(Technique::Search)), std::string::npos);
  // The two spaces and the label are the form of a line in the table of techniques, so this shows
  // that a contradiction chain was counted, not merely mentioned in a sentence.
  EXPECT_NE(byDefault.out.find(std::string("  ") + TechniqueLabel(Technique::ContradictionChain) + " "), std::string::npos);
  EXPECT_EQ(Run({"explain", Grid("extreme-1.sdk"), "--chains"}).out, byDefault.out);
  const std::string reached = (dir_ / "atteinte.sdk").string();
  ASSERT_EQ(Run({"explain", Grid("extreme-1.sdk"), "-o", reached}).exit, 0);
  EXPECT_EQ(testing::LoadGrid(reached), testing::LoadGrid("extreme-1.solution.sdk"));

  ExplainOptions noChains;
  noChains.chains = false;
  const Explanation stalled = Explain(extreme, noChains);
  // The grid must really stall without chains, otherwise there would be no stall line to look for.
  ASSERT_GT(stalled.left, 0);
  const Outcome without = Run({"explain", Grid("extreme-1.sdk"), "--no-chains"});
  // Stalling is still a success for the process: the status is 0 and the text tells how many cells
  // remain.
  ASSERT_EQ(without.exit, 0) << without.err;
  EXPECT_NE(without.out.find("Les techniques sont bloquées après " + std::to_string(stalled.steps.size()) + " étapes : " +
                             std::to_string(stalled.left) + " cases restent pour la recherche.\n"),
            std::string::npos)
      << without.out.substr(without.out.size() - 300);

  for (const char* command : {"explain", "hint"}) {
    const Outcome both = Run({command, Grid("extreme-1.sdk"), "--chains", "--no-chains"});
    EXPECT_EQ(both.exit, 2) << command;
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err, "sdk36 : Les options « --chains » et « --no-chains » s'excluent.\n") << command;
  }
}

// At a stall (a game that kept the candidates its steps struck), hint gives
// a chain by default, the same as with --chains, and the Search step with
// --no-chains.
TEST_F(StepsCliTest, HintTakesTheChainsByDefault) {
  const std::string game = (dir_ / "blocage.sdkp").string();
  // Prepares the stalled game with explain itself. The assertion matters because the hints below
  // all read this file.
  ASSERT_EQ(Run({"explain", Grid("extreme-1.sdk"), "--no-chains", "-o", game}).exit, 0);
  const Outcome byDefault = Run({"hint", game, "--json"});
  ASSERT_EQ(byDefault.exit, 0) << byDefault.err;
  EXPECT_EQ(Run({"hint", game, "--json", "--chains"}).out, byDefault.out);
  Json chained;
  ASSERT_TRUE(JsonReader(byDefault.out).Read(chained));
  bool isChain = false;
  for (int t = 0; t < kTechniqueCount; ++t) {
    const Technique technique = static_cast<Technique>(t);
    // Search shares step 5 with the chains, so it is excluded by name; otherwise a fallback to the
    // search would count as a chain.
    if (StepOf(technique) == 5 && technique != Technique::Search) isChain |= chained["step"]["technique"].string == TechniqueKey(technique);
  }
  EXPECT_TRUE(isChain) << chained["step"]["technique"].string;
  const Outcome without = Run({"hint", game, "--json", "--no-chains"});
  ASSERT_EQ(without.exit, 0) << without.err;
  Json searched;
  ASSERT_TRUE(JsonReader(without.out).Read(searched));
  EXPECT_EQ(searched["step"]["technique"].string, TechniqueKey(Technique::Search));
}

// hint --chains where steps 1 to 4 are stuck: the library's chain.
TEST_F(StepsCliTest, HintWithChainsAtAStall) {
  ExplainOptions noChains;
  noChains.chains = false;
  const Explanation stalled = Explain(testing::LoadGrid("extreme-1.sdk"), noChains);
  ASSERT_GT(stalled.left, 0);
  // Unlike the game file of the test above, this one holds just the symbols reached, without the
  // struck candidates. The library's position is built from the same cells, so both sides start
  // from the same knowledge.
  const std::string file = Save("stall.sdk", stalled.reached);
  Position position;
  position.givens = position.cells = stalled.reached;
  HintOptions options;
  options.chains = true;
  const Hint hint = NextHint(position, options);
  const Outcome o = Run({"hint", file, "--chains", "--json"});
  ASSERT_EQ(o.exit, 0) << o.err;
  Json json;
  ASSERT_TRUE(JsonReader(o.out).Read(json));
  // The technique is taken from the library and not named here; the last check only requires that
  // it is not the search.
  EXPECT_EQ(json["step"]["technique"].string, TechniqueKey(hint.step.technique));
  EXPECT_EQ(json["step"]["sentence"].string, hint.sentence);
  EXPECT_NE(hint.step.technique, Technique::Search);
}

TEST_F(StepsCliTest, HintAndExplainStopCleanlyOnCtrlC) {
  // A grid whose verdict takes the search seconds: hint searches for its
  // solution first, explain once its steps stall.
  for (const auto& [command, task] : {std::pair{"hint", "Recherche"}, std::pair{"explain", "Explication"}}) {
    // The interrupt comes 500 ms after the start, so the grid must keep both commands busy for
    // longer than that.
    const Outcome o = Run({command, Bench("open-1.sdk")}, 500);
    // 130 is the usual shell status for an end by Ctrl-C: 128 plus 2, the number of SIGINT.
    EXPECT_EQ(o.exit, 130) << command;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, std::string(task) + " interrompue (Ctrl-C) : rien n'a été écrit.\n");
  }
}

}  // namespace
}  // namespace mosalix::puzzle
