// sdk36 run as a process, as a batch user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
#include "process.h"
#include "solver.h"
#include "symbols.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mosalix;

const fs::path kGrids = MOSALIX_TEST_GRID_DIR;

using proctest::ReadAll;

std::string WithoutCr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

using proctest::Outcome;

class Sdk36Test : public proctest::ScratchFolderTest {
 protected:
  // Runs sdk36 with `args`, its standard output and error caught in files.
  Outcome Run(const std::vector<std::string>& args) { return RunProgram(SDK36_PATH, args); }

  // Runs a shell script; "$1" in it is sdk36, "$2" the sample grid singles-685.sdk.
  Outcome RunShell(const std::string& shell, const std::string& script) {
    return RunProgram(shell, {"-c", script, "sh", SDK36_PATH, (kGrids / "singles-685.sdk").string()});
  }

  Outcome RunProgram(const std::string& program, const std::vector<std::string>& args) {
    return proctest::Run(program, args, dir_);
  }

  void NeedGrids() {
    ASSERT_TRUE(fs::is_directory(kGrids)) << "no sample grids at " << kGrids;
  }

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
  MemoryGrid run = replay;
  run.recording = true;
  SolutionRun(run);
  std::string expected;
  for (std::size_t i = 0; i < run.log.size(); ++i) {
    const MemoryGrid::Action& a = run.log[i];
    char line[64];
    if (a.kind == MemoryGrid::Action::Write) {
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
    if (std::sscanf(line.c_str(), "place %d %c #%6[0-9A-F]%n", &n, &symbol, colour, &used) == 3) {
      ASSERT_EQ(static_cast<std::size_t>(used), line.size()) << line;
      ASSERT_TRUE(n >= 1 && n <= kCellCount && IsSymbol(symbol)) << line;
      EXPECT_EQ(replay.ReadCellText(n), '\0') << "placed twice: " << line;
      EXPECT_TRUE(placedColours.count(colour)) << line;
      replay.WriteCellText(n, symbol);
      ++placements;
    } else {
      const bool paint = std::sscanf(line.c_str(), "paint %d #%6[0-9A-F]%n", &n, colour, &used) == 2;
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
  EXPECT_EQ(bytes.size(), 1368u);
  EXPECT_EQ(bytes, ReadAll(kGrids / "singles-685.solution.sdk"));
}

// Asked for with --in-place, the output replaces the input: run, solve and
// explain alike, through a link as by its own name.
TEST_F(Sdk36Test, InPlaceReplacesTheInputWhenAsked) {
  NeedGrids();
  const std::string solved = ReadAll(kGrids / "singles-685.solution.sdk");
  for (const char* command : {"run", "solve", "explain"}) {
    const fs::path grid = dir_ / (std::string(command) + ".sdk"), link = dir_ / (std::string(command) + "-link.sdk");
    fs::copy_file(kGrids / "singles-685.sdk", grid);
    fs::create_symlink(grid.filename(), link);
    const Outcome o = Run({command, grid.string(), "-o", link.string(), "--in-place"});
    EXPECT_EQ(o.exit, 0) << command << ": " << o.err;
    EXPECT_EQ(ReadAll(grid), solved) << command;
    EXPECT_TRUE(fs::is_symlink(link)) << command;
  }
}

TEST_F(Sdk36Test, HelpDescribesTheTool) {
  const Outcome o = Run({"--help"});
  EXPECT_EQ(o.exit, 0);
  EXPECT_NE(o.out.find("sdk36 run FICHIER [--switches B0B1B2B3B4] [--trace] [-o SORTIE]"), std::string::npos);
  EXPECT_EQ(o.err, "");
}

// The help says where the grid goes in each case, as the runs above do it.
TEST_F(Sdk36Test, HelpSaysWhereTheGridGoes) {
  const Outcome o = Run({"run", "--help"});
  EXPECT_EQ(o.exit, 0);
  for (const char* says : {"sans --trace ni -o : la grille obtenue",
                           "avec --trace : la trace de la solution, qui remplace la grille",
                           "avec -o SORTIE : rien (seulement la trace avec --trace) ; la grille obtenue\n"
                           "    va dans le fichier SORTIE",
                           "--                     fin des options", "jusqu'à 1 Mio"}) {
    EXPECT_NE(o.out.find(says), std::string::npos) << says;
  }
  EXPECT_EQ(o.out.find("puis écrit la grille obtenue sur la sortie standard"), std::string::npos)
      << "the help must not say that the grid always goes to standard output";
}

// With --trace and -o, the trace goes to standard output and the grid to the file.
TEST_F(Sdk36Test, TraceAndOutputFile) {
  NeedGrids();
  const fs::path out = dir_ / "solved.sdk";
  const Outcome o = Run({"run", (kGrids / "singles-685.sdk").string(), "--trace", "-o", out.string()});
  ASSERT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out.rfind("place ", 0), 0u);
  EXPECT_EQ(ReadAll(out), ReadAll(kGrids / "singles-685.solution.sdk"));
}

// --- Input from pipes, within the bound ---

TEST_F(Sdk36Test, ReadsAGridFromAPipe) {
  NeedGrids();
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash for <(…)";
  const Outcome o = RunShell("/bin/bash", R"("$1" run <(cat "$2"))");
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, WithoutCr(ReadAll(kGrids / "singles-685.solution.sdk")));
}

// A named pipe is read as cat reads it: once a program writes to it, not
// taken for an empty grid while none does yet.
TEST_F(Sdk36Test, ReadsANamedPipeOnceItsWriterComes) {
  NeedGrids();
  const std::string fifo = (dir_ / "f.sdk").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer gives up after a while should no reader be left.
  const Outcome o = RunShell("/bin/sh", "(sleep 0.3; timeout 10 sh -c 'cat \"$1\" > \"$2\"' sh \"$2\" '" + fifo +
                                            "') & \"$1\" run '" + fifo + "'; wait");
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, WithoutCr(ReadAll(kGrids / "singles-685.solution.sdk")));
}

// A pipe that never ends its first line is refused once 1 MiB has come.
TEST_F(Sdk36Test, EndlessPipeIsRefusedAsTooLarge) {
  const Outcome o = RunShell("/bin/sh", R"(yes 0 | tr -d '\n' | timeout 60 "$1" run /dev/stdin)");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "sdk36 : Le fichier « /dev/stdin » est trop grand pour être une grille : ses 36 lignes ne sont "
                   "pas finies après 1 Mio.\n");
}

// --- Output to what is not a plain file ---

// The null device (1, 3) under a name of the test's folder, so that a run
// that went wrong could only replace that name, never the system's
// /dev/null; /dev/null itself where no device node can be made there.
TEST_F(Sdk36Test, OutputToTheNullDevice) {
  NeedGrids();
  std::string device = (dir_ / "null").string();
  const int fd = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? open(device.c_str(), O_WRONLY) : -1;
  if (fd < 0) device = "/dev/null";
  close(fd);
  const Outcome o = Run({"run", (kGrids / "singles-685.sdk").string(), "-o", device});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(fs::is_character_file(device));
}

// A link into /proc, as /dev/stdout is, names standard output: whether that
// is a file or a pipe, it receives the grid file, and the link stays. The
// links used are /dev/fd/1 (a name in /proc, where no file can be made) and
// one of the test's folder, so that a run that went wrong could not replace
// the system's /dev/stdout.
TEST_F(Sdk36Test, OutputToStandardOutputThroughALinkOfProc) {
  NeedGrids();
  const std::string solution = ReadAll(kGrids / "singles-685.solution.sdk");
  const fs::path link = dir_ / "standard-output";
  fs::create_symlink("/proc/self/fd/1", link);
  for (const std::string& target : {std::string("/dev/fd/1"), link.string()}) {
    Outcome o = Run({"run", (kGrids / "singles-685.sdk").string(), "-o", target});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, solution) << target << ", standard output a file";
    o = RunShell("/bin/sh", R"("$1" run "$2" -o ")" + target + R"(" | cat)");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, solution) << target << ", standard output a pipe";
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "/proc/self/fd/1");
}

// Another user saves over a group-writable file of someone else's, in a
// folder they share: the file is written in place and keeps its owner.
TEST_F(Sdk36Test, AnotherUsersFileKeepsItsOwner) {
  NeedGrids();
  if (geteuid() != 0) GTEST_SKIP() << "run as root: the test acts as other users";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv (util-linux)";
  for (fs::path p = dir_.parent_path(); p != p.root_path(); p = p.parent_path()) {
    struct stat st {};
    if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) {
      GTEST_SKIP() << "other users cannot reach " << dir_ << " (set TMPDIR to a folder they can reach)";
    }
  }
  // The saver runs its own copy of sdk36 and reads its own copy of the grid.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const fs::path program = dir_ / "sdk36", grid = dir_ / "grid.sdk", shared = dir_ / "shared",
                 target = shared / "grid.sdk";
  fs::copy_file(SDK36_PATH, program);
  fs::copy_file(kGrids / "singles-685.sdk", grid);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  ASSERT_EQ(chmod(grid.c_str(), 0644), 0);
  fs::create_directory(shared);
  ASSERT_EQ(chown(shared.c_str(), 47001, 47100), 0);
  ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
  std::ofstream(target, std::ios::binary) << "old";
  ASSERT_EQ(chown(target.c_str(), 47001, 47100), 0);
  ASSERT_EQ(chmod(target.c_str(), 0664), 0);
  struct stat before {};
  ASSERT_EQ(stat(target.c_str(), &before), 0);

  const Outcome o = RunProgram("/usr/bin/setpriv", {"--reuid=47002", "--regid=47002", "--groups=47100", "--",
                                                    program.string(), "run", grid.string(), "-o", target.string()});
  EXPECT_EQ(o.exit, 0) << o.err;
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(ReadAll(target), ReadAll(kGrids / "singles-685.solution.sdk"));
  EXPECT_EQ(after.st_uid, 47001u);
  EXPECT_EQ(after.st_gid, 47100u);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1) << "a file left beside";
}

struct BadRun {
  const char* label;
  std::vector<std::string> args;  // "@" stands for the temporary folder, "#" for the sample grids
  std::string says;               // part of the message
};
void PrintTo(const BadRun& r, std::ostream* os) { *os << r.label; }

class Sdk36RefusesTest : public Sdk36Test, public testing::WithParamInterface<BadRun> {};

TEST_P(Sdk36RefusesTest, ExitsWithStatus2AndOneFrenchLine) {
  if (std::string(GetParam().label).rfind("Root", 0) == 0 && geteuid() != 0) GTEST_SKIP() << "a case of root's";
  std::ofstream(dir_ / "bad.sdk", std::ios::binary) << "0123\r\n45!7\r\n";
  std::ofstream(dir_ / "good.sdk", std::ios::binary) << "0123\r\n";
  std::ofstream(dir_ / "huge.sdk", std::ios::binary) << "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  ASSERT_EQ(truncate((dir_ / "huge.sdk").c_str(), off_t{4} << 30), 0);
  ASSERT_EQ(mkfifo((dir_ / "fifo.sdk").c_str(), 0600), 0);
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args) {
    if (a[0] == '@') a = dir_.string() + a.substr(1);
    if (a[0] == '#') a = kGrids.string() + a.substr(1);
  }
  const Outcome o = Run(args);
  EXPECT_EQ(o.exit, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.rfind("sdk36 : ", 0), 0u) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_NE(o.err.find(GetParam().says), std::string::npos) << o.err;
  EXPECT_EQ(ReadAll(dir_ / "good.sdk"), "0123\r\n");  // the input is left as it was
  // Nothing but the final line end drives the terminal.
  for (std::size_t i = 0; i + 1 < o.err.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(o.err[i]);
    EXPECT_FALSE(ch < 0x20 || ch == 0x7F) << "control byte " << int{ch} << " in " << o.err;
  }
}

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
                    // An output that is the input, as a file, is refused unless --in-place is given.
                    BadRun{"RunOutputIsItsInput", {"run", "@/good.sdk", "-o", "@/good.sdk"},
                           "remplacerait la grille lue « "},
                    BadRun{"SolveOutputIsItsInputByAnotherPath", {"solve", "@/good.sdk", "-o", "@/./good.sdk"},
                           " : « --in-place » le permet."},
                    BadRun{"ExplainOutputIsItsInput", {"explain", "@/good.sdk", "-o", "@/good.sdk"},
                           " : « --in-place » le permet."},
                    BadRun{"InPlaceWithoutOutput", {"run", "@/good.sdk", "--in-place"},
                           "L'option « --in-place » ne va qu'avec « -o »."},
                    // A folder that takes no new file says so, not "not found" (root,
                    // whom no permission stops, meets it; others are refused a permission).
                    BadRun{"RootOutputOverAFileOfProc", {"explain", "#/singles-685.sdk", "-o", "/proc/version"},
                           "Impossible de créer le fichier « /proc/version » : le dossier « /proc » n'accepte pas de nouveau fichier."},
                    BadRun{"RootNewOutputInProc", {"run", "@/good.sdk", "-o", "/proc/mosalix.sdk"},
                           "Impossible de créer le fichier « /proc/mosalix.sdk » : le dossier « /proc » n'accepte pas de nouveau fichier."},
                    BadRun{"OutputFolderMissing", {"run", "@/good.sdk", "-o", "@/none/out.sdk"},
                           "Impossible de créer le fichier"},
                    // The trace comes only once the grid is saved.
                    BadRun{"TraceOfARunThatCannotSave", {"run", "#/singles-685.sdk", "--trace", "-o", "@/none/out.sdk"},
                           "Impossible de créer le fichier"},
                    BadRun{"OutputFifoWithoutAReader", {"run", "@/good.sdk", "-o", "@/fifo.sdk"},
                           "/fifo.sdk » : aucun programme ne le lit."},
                    BadRun{"TooLargeFile", {"run", "@/huge.sdk"}, "est trop grand pour être une grille"},
                    // What the command line holds is quoted escaped.
                    BadRun{"NameWithEscapeSequence", {"run", "@/\x1b]0;title\x07\x1b[2J.sdk"},
                           "/\\x1B]0;title\\x07\\x1B[2J.sdk » : fichier ou dossier introuvable."},
                    BadRun{"NameNotUtf8", {"run", "@/caf\xe9\xff.sdk"}, "/caf\\xE9\\xFF.sdk »"},
                    BadRun{"OutputNameWithControls", {"run", "@/good.sdk", "-o", "@/none/\a\r.sdk"},
                           "/none/\\x07\\x0D.sdk »"},
                    BadRun{"SwitchesWithControls", {"run", "@/good.sdk", "--switches", "\x1b[8m"},
                           "pas « \\x1B[8m »."},
                    BadRun{"ExtraOperandWithControls", {"run", "@/good.sdk", "\n\xc2\x9b"},
                           "« \\x0A\\xC2\\x9B » est de trop."},
                    BadRun{"UnknownCommandWithControls", {"\x1b[31mrun"}, "Commande inconnue « \\x1B[31mrun »"},
                    BadRun{"UnknownOptionWithControls", {"run", "@/good.sdk", "--\x1b"}, "Option inconnue « --\\x1B »"}),
    [](const testing::TestParamInfo<BadRun>& info) { return std::string(info.param.label); });

}  // namespace
