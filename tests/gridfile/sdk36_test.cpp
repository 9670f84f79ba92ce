// sdk36 run as a process, as a batch user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gridfile.h"
#include "memory_grid.h"
#include "solver.h"
#include "symbols.h"

// Runs the sdk36 program as a child process and judges it by what its caller sees: exit status,
// standard output, standard error and the file it writes. Each test has its own temporary folder,
// where Run catches both streams before returning them in an Outcome. Solved grids are compared
// with samples from GRIDS_DIR; the trace is also checked against a SolutionRun made in this
// process and replayed on a second grid. The refusal tests write their own small inputs and need
// no samples.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mosalix;

const fs::path kGrids = GRIDS_DIR;

// A file that cannot be opened reads as an empty string, without a failure of its own.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sample grids end their lines with CR LF, while sdk36 prints bare LF; this brings a sample to the
// printed form.
std::string WithoutCr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

struct Outcome {
  // Stays -1 when the program did not start or died by a signal; a real exit status is 0 to 255.
  int exit = -1;
  std::string out;
  std::string err;
};

class Sdk36Test : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sdk36-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a buffer it can change. A fatal
    // failure here makes GoogleTest skip the test body.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs sdk36 with `args`, its standard output and error caught in files.
  Outcome Run(const std::vector<std::string>& args) {
    const std::string outPath = (dir_ / "stdout").string(), errPath = (dir_ / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child, so the test's own output is untouched. Files, unlike pipes,
    // let the child write any amount while the parent just waits.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{SDK36_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must not grow or go away before the
    // spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome outcome;
    // posix_spawn returns the error number itself rather than setting errno.
    const int spawned = posix_spawn(&pid, SDK36_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << SDK36_PATH;
      return outcome;
    }
    int status = 0;
    // The two files are complete only once the child has ended, so the wait comes before reading
    // them.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "sdk36 died by a signal";
    if (WIFEXITED(status)) outcome.exit = WEXITSTATUS(status);
    outcome.out = ReadAll(outPath);
    outcome.err = ReadAll(errPath);
    return outcome;
  }

  void NeedGrids() {
    // ASSERT_TRUE returns from this helper only: the calling test is marked as failed but runs on.
    ASSERT_TRUE(fs::is_directory(kGrids)) << "no sample grids at " << kGrids;
  }

  fs::path dir_;
};

TEST_F(Sdk36Test, PrintsTheSolvedGrid) {
  NeedGrids();
  const Outcome o = Run({"run", (kGrids / "singles-685.sdk").string()});
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, WithoutCr(ReadAll(kGrids / "singles-685.solution.sdk")));
}

TEST_F(Sdk36Test, WithEveryPassOffPrintsTheGridAsLoaded) {
  NeedGrids();
  const Outcome o = Run({"run", (kGrids / "stalls.sdk").string(), "--switches", "00000"});
  EXPECT_EQ(o.exit, 0);
  // The expected text is the input itself: with five zeros nothing may be placed, and the run
  // still counts as a success.
  EXPECT_EQ(o.out, WithoutCr(ReadAll(kGrids / "stalls.sdk")));
}

// Every placement of the trace, replayed on the loaded grid, gives the
// solution; every line has the form the tool promises; the trace is the
// run's own, action for action.
TEST_F(Sdk36Test, TraceReplaysToTheSolution) {
  NeedGrids();
  const std::string file = (kGrids / "singles-685.sdk").string();
  const Outcome o = Run({"run", file, "--trace"});
  ASSERT_EQ(o.exit, 0) << o.err;

  MemoryGrid replay;
  ASSERT_EQ(gridfile::Load(file, replay).status, gridfile::LoadStatus::Complete);
  // Copied before solving, so that `replay` keeps the loaded grid for the printed placements.
  MemoryGrid run = replay;
  run.recording = true;
  SolutionRun(run);
  std::string expected;
  for (std::size_t i = 0; i < run.log.size(); ++i) {
    const MemoryGrid::Action& a = run.log[i];
    char line[64];
    if (a.kind == MemoryGrid::Action::Write) {
      // The entry after a Write supplies the colour, and ++i consumes it so that it gives no paint
      // line of its own. %06X keeps leading zeros: 0xFFFF prints as 00FFFF.
      std::snprintf(line, sizeof line, "place %d %c #%06X\n", a.cell, a.symbol, run.log[++i].colour);
      expected += line;
    } else if (a.kind == MemoryGrid::Action::Paint) {
      std::snprintf(line, sizeof line, "paint %d #%06X\n", a.cell, a.colour);
      expected += line;
    }
  }
  EXPECT_EQ(o.out, expected);

  const std::set<std::string> placedColours{"00FFFF", "FFFF00", "00FF00", "A6CAF0"};
  std::istringstream lines(o.out);
  std::string line;
  int placements = 0;
  while (std::getline(lines, line)) {
    int n = 0, used = 0;
    char symbol = 0, colour[7] = {};
    // %n is not counted in the result of 3; it stores how many characters were read. "place 12 A
    // #00FFFF" gives 18, the length of the line, so trailing text makes the next check fail. A
    // colour shorter than six digits gets this far but is not in placedColours.
    if (std::sscanf(line.c_str(), "place %d %c #%6[0-9A-F]%n", &n, &symbol, colour, &used) == 3) {
      ASSERT_EQ(static_cast<std::size_t>(used), line.size()) << line;
      // Fatal, because the cell number is used on the grid just below.
      ASSERT_TRUE(n >= 1 && n <= kCellCount && IsSymbol(symbol)) << line;
      EXPECT_EQ(replay.ReadCellText(n), '\0') << "placed twice: " << line;
      EXPECT_TRUE(placedColours.count(colour)) << line;
      replay.WriteCellText(n, symbol);
      ++placements;
    } else {
      const bool paint = std::sscanf(line.c_str(), "paint %d #%6[0-9A-F]%n", &n, colour, &used) == 2;
      // Paint lines are checked for form only, as colours play no part in the text compared at the
      // end.
      EXPECT_TRUE(paint && static_cast<std::size_t>(used) == line.size() && std::string(colour).size() == 6)
          << "not a trace line: " << line;
    }
  }
  EXPECT_EQ(placements, 685);
  EXPECT_EQ(replay.ToText(), WithoutCr(ReadAll(kGrids / "singles-685.solution.sdk")));
}

TEST_F(Sdk36Test, OutputFileHoldsTheGridFileBytes) {
  NeedGrids();
  const fs::path out = dir_ / "solved.sdk";
  const Outcome o = Run({"run", (kGrids / "singles-685.sdk").string(), "-o", out.string()});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, "");
  const std::string bytes = ReadAll(out);
  // 36 lines of 36 symbols, each with CR LF: 36 × 38 = 1368. Unlike standard output, the file is
  // compared with its CRs.
  EXPECT_EQ(bytes.size(), 1368u);
  EXPECT_EQ(bytes, ReadAll(kGrids / "singles-685.solution.sdk"));
}

TEST_F(Sdk36Test, HelpDescribesTheTool) {
  const Outcome o = Run({"--help"});
  EXPECT_EQ(o.exit, 0);
  EXPECT_NE(o.out.find("sdk36 run FICHIER [--switches B0B1B2B3B4] [--trace] [-o SORTIE]"), std::string::npos);
  EXPECT_EQ(o.err, "");
}

struct BadRun {
  const char* label;
  std::vector<std::string> args;  // "@" stands for the temporary folder
  std::string says;               // part of the message
};
void PrintTo(const BadRun& r, std::ostream* os) { *os << r.label; }

// Sdk36Test already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Sdk36RefusesTest : public Sdk36Test, public testing::WithParamInterface<BadRun> {};

TEST_P(Sdk36RefusesTest, ExitsWithStatus2AndOneFrenchLine) {
  // The "!" is the third character of the second line, which the InvalidFile row expects as "ligne
  // 2, colonne 3", both counted from 1.
  std::ofstream(dir_ / "bad.sdk", std::ios::binary) << "0123\r\n45!7\r\n";
  std::ofstream(dir_ / "good.sdk", std::ios::binary) << "0123\r\n";
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args) {
    // The table is built before the folder exists, hence the placeholder: "@/good.sdk" becomes a
    // path inside it, and "@" alone the folder itself.
    if (a[0] == '@') a = dir_.string() + a.substr(1);
  }
  const Outcome o = Run(args);
  EXPECT_EQ(o.exit, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.rfind("sdk36 : ", 0), 0u) << o.err;
  // For NameWithLineBreak this also requires the line break in the name to be escaped, or the
  // message would span two lines.
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_NE(o.err.find(GetParam().says), std::string::npos) << o.err;
}

// "01121" has the right length but a wrong digit, and expects the same message as the short
// "0111". A folder can be opened for reading on Linux and fails at the first read, hence "lire"
// rather than "ouvrir".
INSTANTIATE_TEST_SUITE_P(
    Arguments, Sdk36RefusesTest,
    testing::Values(BadRun{"NoArgument", {}, "Commande manquante"},
                    BadRun{"UnknownCommand", {"resoudre", "@/good.sdk"}, "Commande inconnue « resoudre »"},
                    BadRun{"NoFile", {"run"}, "attend le nom d'un fichier"},
                    BadRun{"TwoFiles", {"run", "@/good.sdk", "@/good.sdk"}, "est de trop"},
                    BadRun{"UnknownOption", {"run", "@/good.sdk", "--fast"}, "Option inconnue « --fast »"},
                    BadRun{"SwitchesTooShort", {"run", "@/good.sdk", "--switches", "0111"}, "cinq caractères"},
                    BadRun{"SwitchesNotBinary", {"run", "@/good.sdk", "--switches", "01121"}, "cinq caractères"},
                    BadRun{"SwitchesWithoutValue", {"run", "@/good.sdk", "--switches"}, "attend une valeur"},
                    BadRun{"OutputWithoutValue", {"run", "@/good.sdk", "-o"}, "attend une valeur"},
                    BadRun{"MissingFile", {"run", "@/absent.sdk"}, "Impossible d'ouvrir le fichier"},
                    BadRun{"FolderAsFile", {"run", "@"}, "Impossible de lire le fichier"},
                    BadRun{"InvalidFile", {"run", "@/bad.sdk"}, "caractère « ! » interdit à la ligne 2, colonne 3"},
                    BadRun{"NameWithLineBreak", {"run", "@/no\nsuch.sdk"}, "Impossible d'ouvrir le fichier"},
                    BadRun{"OutputFolderMissing", {"run", "@/good.sdk", "-o", "@/none/out.sdk"},
                           "Impossible de créer le fichier"}),
    [](const testing::TestParamInfo<BadRun>& info) { return std::string(info.param.label); });

}  // namespace
