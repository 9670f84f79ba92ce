// sdk36's bash completion, run by bash with bash-completion loaded as an
// interactive shell loads it, on a folder holding a few files: the words it
// offers after a given command line.
//
// The completion reads the subcommands and options from "sdk36 --help".
// Two programs answer here: the real sdk36, and a stand-in that prints the
// synopses of the full set of subcommands, with an option whose values are
// listed ("--level facile|moyen|difficile|extrême").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using Words = std::set<std::string>;

const char kFullHelp[] =
    "Usage : sdk36 run FICHIER [--switches B0B1B2B3B4] [--trace] [-o SORTIE]\n"
    "        sdk36 solve FICHIER [-o SORTIE] [--timeout S]\n"
    "        sdk36 check FICHIER [--timeout S] [--json]\n"
    "        sdk36 rate FICHIER [--json]\n"
    "        sdk36 generate [--level facile|moyen|difficile|extrême] [--seed N] [--count K] [--minimal] "
    "[-o SORTIE] [--solution SORTIE]\n"
    "        sdk36 --help\n"
    "        sdk36 --version\n"
    "\n"
    "sdk36 run : [--not-an-option] ...\n";

struct Case {
  const char* name;
  bool full;         // the stand-in with every subcommand, else the real sdk36
  std::string line;  // the command line up to the cursor
  Words expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": \"" << c.line << "\""; }

// Grid files in either case, and folders, where a grid file may be found;
// the folder also holds notes.txt.
const Words kGridFiles{"grille.sdk", "AUTRE.SDK", "lots"};

const Case kCases[] = {
    {"subcommand_by_prefix", false, "sdk36 ru", {"run"}},
    {"own_options", false, "sdk36 --", {"--help", "--version"}},
    {"subcommand_options", false, "sdk36 run -", {"--switches", "--trace", "-o"}},
    {"option_given_once", false, "sdk36 run --trace -", {"--switches", "-o"}},
    {"grid_file_operand", false, "sdk36 run ", kGridFiles},
    {"grid_file_after_options", false, "sdk36 run --switches 11111 --trace ", kGridFiles},
    {"one_operand_only", false, "sdk36 run grille.sdk ", {}},
    {"output_file", false, "sdk36 run grille.sdk -o ", kGridFiles},
    {"switch_pattern_not_guessed", false, "sdk36 run --switches ", {}},
    {"operand_after_dashes", false, "sdk36 run -- ", kGridFiles},
    {"unknown_subcommand", false, "sdk36 frob ", {}},
    {"every_subcommand", true, "sdk36 ", {"run", "solve", "check", "rate", "generate"}},
    {"level_names", true, "sdk36 generate --level ", {"facile", "moyen", "difficile", "extrême"}},
    {"level_by_prefix", true, "sdk36 generate --minimal --level d", {"difficile"}},
    {"numbers_not_guessed", true, "sdk36 generate --count ", {}},
    {"no_operand", true, "sdk36 generate ", {}},
    {"solution_file", true, "sdk36 generate -o lot --solution ", kGridFiles},
    {"options_of_check", true, "sdk36 check grille.sdk --", {"--timeout", "--json"}},
    {"value_not_taken_for_operand", true, "sdk36 solve --timeout 10 ", kGridFiles},
};

class Sdk36Completion : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "completion-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "work" / "lots");
    for (const char* name : {"grille.sdk", "AUTRE.SDK", "notes.txt"}) std::ofstream(dir_ / "work" / name) << "\n";
    fs::create_directories(dir_ / "bin-real");
    fs::create_directories(dir_ / "bin-full");
    fs::create_symlink(SDK36_PATH, dir_ / "bin-real" / "sdk36");
    std::ofstream(dir_ / "help.txt") << kFullHelp;
    std::ofstream(dir_ / "bin-full" / "sdk36") << "#!/bin/sh\ncat '" << (dir_ / "help.txt").string() << "'\n";
    fs::permissions(dir_ / "bin-full" / "sdk36", fs::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The words the completion offers for `line`, the cursor at its end.
  Words Complete(const std::string& line, bool full) {
    std::ofstream(dir_ / "line.txt") << line;
    const std::string script =
        "source /usr/share/bash-completion/bash_completion || exit 10\n"
        "source '" COMPLETION_FILE "' || exit 11\n"
        // compopt acts only while readline runs a completion; here it has nothing to act on.
        "compopt() { :; }\n"
        "cd '" + (dir_ / "work").string() + "' || exit 12\n"
        "COMP_LINE=$(cat ../line.txt); COMP_POINT=${#COMP_LINE}\n"
        "read -ra COMP_WORDS <<<\"$COMP_LINE\"\n"
        "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "_sdk36 sdk36 \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    std::vector<std::string> env = desktoptest::EnvironmentWithout({"PATH", "LC_ALL", "BASH_ENV", "ENV"});
    env.push_back("PATH=" + (dir_ / (full ? "bin-full" : "bin-real")).string() + ":/usr/bin:/bin");
    env.push_back("LC_ALL=C.UTF-8");
    const desktoptest::Outcome outcome = desktoptest::Run("/bin/bash", {"--norc", "-c", script}, env);
    EXPECT_EQ(outcome.exit, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    Words words;
    std::istringstream in(outcome.out);
    for (std::string word; std::getline(in, word);)
      if (!word.empty()) words.insert(word);
    return words;
  }

  fs::path dir_;
};

TEST_P(Sdk36Completion, Offers) {
  const Case& c = GetParam();
  EXPECT_EQ(Complete(c.line, c.full), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, Sdk36Completion, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
