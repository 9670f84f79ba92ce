// sdk36 solve and sdk36 check as processes: exit codes, French messages, the
// stored solution, the JSON report read back, Ctrl-C and the progress line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gridfile.h"
#include "memory_grid.h"
#include "json.h"
#include "process.h"
#include "search.h"
#include "search_grids.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using namespace mosalix::search;
using namespace mosalix::search::testing;

const fs::path kGrids = MOSALIX_TEST_GRID_DIR;

using proctest::ReadAll;

// The text sdk36 writes for a grid on standard output: 36 lines and LF.
std::string GridText(const Cells& cells) {
  MemoryGrid grid;
  for (int n = 1; n <= kCellCount; ++n) grid.WriteCellText(n, cells[static_cast<std::size_t>(n - 1)]);
  return gridfile::GridFileText(grid, "\n");
}

Cells ParseGridText(const std::string& text) {
  Cells cells{};
  std::size_t n = 0;
  for (char ch : text) {
    if (ch == '\n' || ch == '\r') continue;
    if (n < cells.size()) cells[n] = ch == ' ' ? '\0' : ch;
    ++n;
  }
  EXPECT_EQ(n, cells.size()) << "not a grid: " << text;
  return cells;
}

void WriteGridFile(const fs::path& path, const Cells& cells) {
  MemoryGrid grid;
  for (int n = 1; n <= kCellCount; ++n) grid.WriteCellText(n, cells[static_cast<std::size_t>(n - 1)]);
  std::ofstream(path, std::ios::binary) << gridfile::GridFileText(grid);
}

using proctest::Outcome;

using proctest::Json;
using proctest::JsonReader;

// ---------------------------------------------------------------------------

class SolveCliTest : public proctest::ScratchFolderTest {
 protected:
  static std::vector<char*> Argv(std::vector<std::string>& all) {
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
  }

  Outcome Run(const std::vector<std::string>& args) { return proctest::Run(SDK36_PATH, args, dir_); }

  std::string Grid(const char* name) const { return (kGrids / name).string(); }

};

// ---------------------------------------------------------------------------
// solve

TEST_F(SolveCliTest, SolveWritesTheOnlySolution) {
  const Outcome o = Run({"solve", Grid("bench36/unique-1.sdk")});
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.out, GridText(LoadGrid("bench36/unique-1.solution.sdk")));
  EXPECT_EQ(o.err, "La grille a une seule solution.\n");
}

TEST_F(SolveCliTest, SolveWritesOneOfSeveralSolutions) {
  const fs::path file = dir_ / "rectangle.sdk";
  WriteGridFile(file, WithoutRectangle());
  const Outcome o = Run({"solve", file.string()});
  EXPECT_EQ(o.exit, 3);
  EXPECT_EQ(o.err, "La grille a plusieurs solutions ; en voici une.\n");
  EXPECT_TRUE(IsSolution(WithoutRectangle(), ParseGridText(o.out)));
}

TEST_F(SolveCliTest, SolveWritesNothingWithoutSolution) {
  const Outcome o = Run({"solve", Grid("bench36/changed-1.sdk")});
  EXPECT_EQ(o.exit, 4);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "La grille n'a aucune solution.\n");
}

TEST_F(SolveCliTest, SolveNamesTheConflictingGivens) {
  Cells cells = WithoutRectangle();
  At(cells, 0, 0) = At(cells, 0, 1);  // '1' twice in row 1 and box 1, and in column 1 with row 7
  const fs::path file = dir_ / "conflict.sdk";
  WriteGridFile(file, cells);
  const fs::path out = dir_ / "out.sdk";
  const Outcome o = Run({"solve", file.string(), "-o", out.string()});
  EXPECT_EQ(o.exit, 4);
  EXPECT_EQ(o.out, "");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(o.err,
            "La grille n'a aucune solution : des données se contredisent.\n"
            "  Le symbole « 1 » figure deux fois dans la ligne 1 : ligne 1, colonne 1 et ligne 1, colonne 2.\n"
            "  Le symbole « 1 » figure deux fois dans la colonne 1 : ligne 1, colonne 1 et ligne 7, colonne 1.\n"
            "  Le symbole « 1 » figure deux fois dans le bloc 1 : ligne 1, colonne 1 et ligne 1, colonne 2.\n");
}

TEST_F(SolveCliTest, SolveStoresTheSolutionAsAGridFile) {
  const fs::path out = dir_ / "solved.sdk";
  const Outcome o = Run({"solve", Grid("bench36/unique-2.sdk"), "-o", out.string()});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, "");
  const std::string bytes = ReadAll(out);
  EXPECT_EQ(bytes.size(), 1368u);
  EXPECT_EQ(bytes, ReadAll(kGrids / "bench36/unique-2.solution.sdk"));
}

TEST_F(SolveCliTest, SolveGivesUpAtTheTimeLimit) {
  const Outcome o = Run({"solve", Grid("bench36/rand-k50-1.sdk"), "--timeout", "0,001"});
  EXPECT_EQ(o.exit, 5);
  EXPECT_EQ(o.err.rfind("Indécis : ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find("0,0 s"), std::string::npos) << o.err;
}

// On a grid with several solutions: the same verdict on 1, 2 or 4 cores and
// without --threads (every core); the same solution written and the same
// rating again on 1 core (one search), on 2 and on 4 cores (the portfolio).
TEST_F(SolveCliTest, SolveAndRateGiveOneAnswerForTheSameCores) {
  const std::string grid = Grid("bench36/changed-2.sdk");
  for (const std::string command : {"solve", "rate"}) {
    const Outcome all = Run({command, grid}), one = Run({command, grid, "--threads", "1"}),
                  oneAgain = Run({command, grid, "--threads", "1"}), two = Run({command, grid, "--threads", "2"}),
                  twoAgain = Run({command, grid, "--threads", "2"}), four = Run({command, grid, "--threads", "4"}),
                  again = Run({command, grid, "--threads", "4"});
    for (const Outcome* o : {&all, &one, &oneAgain, &two, &twoAgain, &four, &again}) {
      EXPECT_EQ(o->exit, 3) << command << ' ' << o->err;
      if (command == "solve") {
        EXPECT_TRUE(IsSolution(LoadGrid("bench36/changed-2.sdk"), ParseGridText(o->out)));
      }
    }
    EXPECT_EQ(oneAgain.out, one.out) << command;
    EXPECT_EQ(oneAgain.err, one.err) << command;
    EXPECT_EQ(twoAgain.out, two.out) << command;
    EXPECT_EQ(twoAgain.err, two.err) << command;
    EXPECT_EQ(again.out, four.out) << command;
    EXPECT_EQ(again.err, four.err) << command;
  }
}

// ---------------------------------------------------------------------------
// check

struct CheckCase {
  const char* label;
  const char* grid;
  int exit;
  const char* verdictLine;
  const char* runLine;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.label; }

class CheckReportTest : public SolveCliTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckReportTest, ReportsTheFacts) {
  const CheckCase& c = GetParam();
  const Outcome o = Run({"check", Grid(c.grid)});
  EXPECT_EQ(o.exit, c.exit) << o.err;
  EXPECT_EQ(o.err, "");
  const int givens = Givens(LoadGrid(c.grid));
  EXPECT_NE(o.out.find("Données : " + std::to_string(givens) + " cases remplies sur 1296.\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("Conflits entre les données : aucun.\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(c.verdictLine), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(c.runLine), std::string::npos) << o.out;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, CheckReportTest,
    ::testing::Values(
        CheckCase{"unique", "bench36/unique-3.sdk", 0, "Verdict : une seule solution.\n",
                  "Passe « Solution » (T1 à T4, comme au démarrage) : elle remplit la grille entièrement.\n"},
        CheckCase{"none", "bench36/changed-1.sdk", 4, "Verdict : aucune solution.\n", "elle laisse "},
        CheckCase{"several", "bench36/rand-k55-2.sdk", 3, "Verdict : plusieurs solutions.\n", "elle laisse "},
        CheckCase{"stalls", "stalls.sdk", 3, "Verdict : plusieurs solutions.\n", "elle laisse "}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.label); });

// What the "Solution" run does, said truly of a grid already full or in
// conflict, and every count with its noun agreed (singular for 0 and 1).
struct RunLineCase {
  const char* label;
  std::function<Cells()> grid;
  int exit;
  std::vector<std::string> says;  // lines the report holds
};
void PrintTo(const RunLineCase& c, std::ostream* os) { *os << c.label; }

class CheckRunLineTest : public SolveCliTest, public ::testing::WithParamInterface<RunLineCase> {};

TEST_P(CheckRunLineTest, SaysWhatTheRunDoes) {
  const RunLineCase& c = GetParam();
  const fs::path file = dir_ / "grid.sdk";
  WriteGridFile(file, c.grid());
  const Outcome o = Run({"check", file.string()});
  EXPECT_EQ(o.exit, c.exit) << o.err;
  for (const std::string& line : c.says) EXPECT_NE(o.out.find(line + "\n"), std::string::npos) << line << "\n" << o.out;
  EXPECT_EQ(o.out.find("entièrement"), std::string::npos) << o.out;
}

const std::string kRunLine = "Passe « Solution » (T1 à T4, comme au démarrage) : ";

INSTANTIATE_TEST_SUITE_P(
    Grids, CheckRunLineTest,
    ::testing::Values(
        RunLineCase{"AllTheSameSymbol", [] { Cells c; c.fill('A'); return c; }, 4,
                    {"Données : 1296 cases remplies sur 1296.", kRunLine + "rien à remplir, la grille est déjà pleine."}},
        RunLineCase{"FullWithOneError", [] { return Changed(FormulaGrid(), 100, FormulaGrid()[100] == '0' ? '1' : '0'); }, 4,
                    {kRunLine + "rien à remplir, la grille est déjà pleine."}},
        RunLineCase{"FullAndRight", [] { return FormulaGrid(); }, 0,
                    {"Verdict : une seule solution.", kRunLine + "rien à remplir, la grille est déjà pleine."}},
        RunLineCase{"OneGiven", [] { Cells c{}; At(c, 0, 0) = '7'; return c; }, 3,
                    {"Données : 1 case remplie sur 1296."}},
        RunLineCase{"NoGiven", [] { return Cells{}; }, 3, {"Données : 0 case remplie sur 1296."}},
        RunLineCase{"ConflictAmongFewGivens", [] { Cells c{}; At(c, 3, 4) = At(c, 20, 4) = 'Q'; return c; }, 4,
                    {kRunLine + "des données se contredisent : elle place 0 symbole et laisse 1294 cases vides."}}),
    [](const ::testing::TestParamInfo<RunLineCase>& info) { return std::string(info.param.label); });

// A search that decides without a decision or a conflict says so in the singular.
TEST_F(SolveCliTest, CheckAgreesTheCountsOfItsSearch) {
  const fs::path file = dir_ / "full.sdk";
  WriteGridFile(file, FormulaGrid());
  const Outcome o = Run({"check", file.string()});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_NE(o.out.find(" 0 décision, 0 conflit.\n"), std::string::npos) << o.out;
}

// solve, check and rate read a duration alike: a French comma, an exponent,
// and no bound but the clock's.
TEST_F(SolveCliTest, EveryCommandReadsSecondsAlike) {
  for (const char* command : {"solve", "check", "rate"}) {
    for (const char* seconds : {"2,5", "1e9", "1000000001", "1E+400"}) {
      const Outcome o = Run({command, Grid("bench36/unique-1.sdk"), "--timeout", seconds});
      EXPECT_EQ(o.exit, 0) << command << " --timeout " << seconds << ": " << o.err;
    }
  }
}

TEST_F(SolveCliTest, CheckNamesTheConflicts) {
  Cells cells{};
  At(cells, 3, 4) = At(cells, 20, 4) = 'Q';  // column 5
  const fs::path file = dir_ / "conflict.sdk";
  WriteGridFile(file, cells);
  const Outcome o = Run({"check", file.string()});
  EXPECT_EQ(o.exit, 4);
  EXPECT_NE(o.out.find("Conflits entre les données : 1.\n"
                       "  Le symbole « Q » figure deux fois dans la colonne 5 : ligne 4, colonne 5 et ligne 21, "
                       "colonne 5.\n"
                       "Verdict : aucune solution.\n"),
            std::string::npos)
      << o.out;
}

TEST_F(SolveCliTest, CheckJsonReadsBack) {
  Cells cells = FormulaGrid();
  At(cells, 35, 35) = '\0';
  At(cells, 0, 7) = At(cells, 0, 8);  // '8' twice in row 1, column 8 (with row 7) and box 2
  // A name that needs escaping: quote, backslash, tab, non-ASCII, and a byte that is not UTF-8.
  const std::string name = std::string("a \"b\" \\ c\td é ") + '\xff' + ".sdk";
  WriteGridFile(dir_ / name, cells);
  const Outcome o = Run({"check", (dir_ / name).string(), "--json"});
  EXPECT_EQ(o.exit, 4);
  Json json;
  ASSERT_TRUE(JsonReader(o.out).Read(json)) << o.out;
  ASSERT_EQ(json.kind, Json::Object);
  EXPECT_EQ(json["file"].string, (dir_ / "a \"b\" \\ c\td é \xef\xbf\xbd.sdk").string());
  EXPECT_EQ(json["givens"].number, 1295);
  EXPECT_EQ(json["verdict"].string, "none");
  EXPECT_EQ(json["verdict_text"].string, "aucune solution");
  EXPECT_EQ(json["solution_found"].kind, Json::Bool);
  EXPECT_FALSE(json["solution_found"].boolean);
  EXPECT_EQ(json["solution_run_fills_grid"].kind, Json::Bool);
  ASSERT_EQ(json["conflicts"].array.size(), 3u);
  const Json& first = json["conflicts"].array[0];
  EXPECT_EQ(first["unit"].string, "row");
  EXPECT_EQ(first["index"].number, 1);
  EXPECT_EQ(first["symbol"].string, std::string(1, At(cells, 0, 8)));
  ASSERT_EQ(first["cells"].array.size(), 2u);
  EXPECT_EQ(first["cells"].array[0]["row"].number, 1);
  EXPECT_EQ(first["cells"].array[0]["column"].number, 8);
  EXPECT_EQ(first["cells"].array[1]["column"].number, 9);
  EXPECT_EQ(json["conflicts"].array[1]["unit"].string, "column");
  EXPECT_EQ(json["conflicts"].array[1]["index"].number, 8);
  EXPECT_EQ(json["conflicts"].array[1]["cells"].array[1]["row"].number, 7);
  EXPECT_EQ(json["conflicts"].array[2]["unit"].string, "box");
  EXPECT_EQ(json["conflicts"].array[2]["index"].number, 2);
}

TEST_F(SolveCliTest, CheckJsonOfAUniqueGrid) {
  const Outcome o = Run({"check", Grid("bench36/unique-1.sdk"), "--json"});
  EXPECT_EQ(o.exit, 0);
  Json json;
  ASSERT_TRUE(JsonReader(o.out).Read(json)) << o.out;
  EXPECT_EQ(json["verdict"].string, "one");
  EXPECT_TRUE(json["solution_found"].boolean);
  EXPECT_EQ(json["conflicts"].kind, Json::Array);
  EXPECT_TRUE(json["conflicts"].array.empty());
  EXPECT_TRUE(json["solution_run_fills_grid"].boolean);
  EXPECT_EQ(json["solution_run_empty_cells"].number, 0);
  EXPECT_EQ(json["givens"].number, Givens(LoadGrid("bench36/unique-1.sdk")));
}

// ---------------------------------------------------------------------------
// Refused command lines.

struct BadCall {
  const char* label;
  std::vector<std::string> args;  // "@" stands for the temporary folder
  std::string says;
};
void PrintTo(const BadCall& c, std::ostream* os) { *os << c.label; }

class SolveRefusesTest : public SolveCliTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(SolveRefusesTest, ExitsWithStatus2AndOneFrenchLine) {
  std::ofstream(dir_ / "good.sdk", std::ios::binary) << "0123\r\n";
  std::ofstream(dir_ / "bad.sdk", std::ios::binary) << "0123\r\n45!7\r\n";
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args) {
    if (!a.empty() && a[0] == '@') a = dir_.string() + a.substr(1);
  }
  const Outcome o = Run(args);
  EXPECT_EQ(o.exit, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.rfind("sdk36 : ", 0), 0u) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_NE(o.err.find(GetParam().says), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, SolveRefusesTest,
    ::testing::Values(
        BadCall{"SolveWithoutFile", {"solve"}, "La commande « solve » attend le nom d'un fichier"},
        BadCall{"CheckWithoutFile", {"check", "--json"}, "La commande « check » attend le nom d'un fichier"},
        BadCall{"TwoFiles", {"solve", "@/good.sdk", "@/good.sdk"}, "est de trop"},
        BadCall{"JsonIsForCheck", {"solve", "@/good.sdk", "--json"}, "Option inconnue « --json »"},
        BadCall{"OutputIsForSolve", {"check", "@/good.sdk", "-o", "@/x.sdk"}, "Option inconnue « -o »"},
        BadCall{"TimeoutNotANumber", {"solve", "@/good.sdk", "--timeout", "dix"}, "nombre de secondes positif"},
        BadCall{"TimeoutZero", {"check", "@/good.sdk", "--timeout", "0"}, "nombre de secondes positif"},
        BadCall{"TimeoutNegative", {"solve", "@/good.sdk", "--timeout", "-1"}, "nombre de secondes positif"},
        BadCall{"TimeoutInfinite", {"solve", "@/good.sdk", "--timeout", "inf"}, "nombre de secondes positif"},
        BadCall{"TimeoutWithoutValue", {"solve", "@/good.sdk", "--timeout"}, "attend une valeur"},
        BadCall{"TimeoutHexadecimal", {"rate", "@/good.sdk", "--timeout", "0x10"}, "nombre de secondes positif"},
        BadCall{"TimeoutBelowTheSmallest", {"check", "@/good.sdk", "--timeout", "1e-999"}, "nombre de secondes positif"},
        BadCall{"TimeoutExponentWithoutDigits", {"solve", "@/good.sdk", "--timeout", "1e"}, "nombre de secondes positif"},
        BadCall{"TimeoutForgotten", {"check", "@/good.sdk", "--timeout", "--json"},
                "L'option « --timeout » attend une valeur : « --json » est une autre option."},
        BadCall{"TimeoutTwice", {"solve", "@/good.sdk", "--timeout", "1", "--timeout", "2"}, "donnée deux fois"},
        BadCall{"ThreadsZero", {"solve", "@/good.sdk", "--threads", "0"}, "L'option « --threads » attend un nombre de cœurs, un entier de 1 à 1024, pas « 0 »."},
        BadCall{"ThreadsNotANumber", {"check", "@/good.sdk", "--threads", "deux"}, "un entier de 1 à 1024, pas « deux »"},
        BadCall{"ThreadsNegative", {"rate", "@/good.sdk", "--threads", "-2"}, "un entier de 1 à 1024"},
        BadCall{"ThreadsTooMany", {"solve", "@/good.sdk", "--threads", "1025"}, "un entier de 1 à 1024, pas « 1025 »"},
        BadCall{"ThreadsForgotten", {"solve", "@/good.sdk", "--threads"}, "attend une valeur"},
        BadCall{"MissingFile", {"check", "@/absent.sdk"}, "Impossible d'ouvrir le fichier"},
        BadCall{"InvalidFile", {"solve", "@/bad.sdk"}, "caractère « ! » interdit à la ligne 2, colonne 3"},
        BadCall{"OutputFolderMissing", {"solve", "@/good.sdk", "-o", "@/none/out.sdk"},
                "Impossible de créer le fichier"}),
    [](const ::testing::TestParamInfo<BadCall>& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// A long search: the progress line on a terminal, the time limit, Ctrl-C.

TEST_F(SolveCliTest, ALongSearchStopsAtTheTimeLimitWithoutProgressOffATerminal) {
  const fs::path file = dir_ / "pigeonhole.sdk";
  WriteGridFile(file, PigeonholeGrid());
  ASSERT_TRUE(FindConflicts(PigeonholeGrid()).empty());
  const Outcome o = Run({"solve", file.string(), "--timeout", "1,2"});
  EXPECT_EQ(o.exit, 5);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "Indécis : aucune solution trouvée ni exclue en 1,2 s.\n");
}

// On a terminal the search shows its progress after a second; Ctrl-C then
// ends it with status 130, the line erased, and nothing written.
TEST_F(SolveCliTest, CtrlCStopsALongSearchShownOnATerminal) {
  const fs::path file = dir_ / "pigeonhole.sdk", out = dir_ / "out.sdk";
  WriteGridFile(file, PigeonholeGrid());
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addclose(&actions, master);
  std::vector<std::string> all{SDK36_PATH, "solve", file.string(), "-o", out.string()};
  std::vector<char*> argv = Argv(all);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, SDK36_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(slave);

  std::string seen;
  auto readSome = [&](int timeoutMs) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[512];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
    return true;
  };
  const auto start = std::chrono::steady_clock::now();
  while (seen.find(" conflits (Ctrl-C pour arrêter)") == std::string::npos &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    if (!readSome(200)) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
  }
  const double shownAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_NE(seen.find("\rRecherche en cours : 1,"), std::string::npos) << "no progress line: " << seen;
  EXPECT_GE(shownAfter, 0.9);
  kill(pid, SIGINT);
  while (readSome(2000)) {
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << "sdk36 died by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::size_t erased = seen.rfind("\r\033[K");
  ASSERT_NE(erased, std::string::npos) << seen;
  std::string after = seen.substr(erased + 4);
  after.erase(std::remove(after.begin(), after.end(), '\r'), after.end());  // the terminal's CR LF
  EXPECT_EQ(after, "Recherche interrompue (Ctrl-C) : rien n'a été écrit.\n");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(ReadAll(dir_ / "stdout"), "");
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_TRUE(entry.path() == file || entry.path() == dir_ / "stdout") << "left behind: " << entry.path();
  }
}

TEST_F(SolveCliTest, HelpDescribesSolveAndCheck) {
  const Outcome o = Run({"--help"});
  EXPECT_EQ(o.exit, 0);
  EXPECT_NE(o.out.find("sdk36 solve FICHIER [-o SORTIE] [--timeout SECONDES]"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("sdk36 check FICHIER [--timeout SECONDES] [--json]"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Code de sortie : 0 une seule solution, 3 plusieurs"), std::string::npos) << o.out;
}

}  // namespace
