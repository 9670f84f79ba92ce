// sdk36's bash completion, run by bash with bash-completion loaded as an
// interactive shell loads it, on a folder holding a few files: the words it
// offers after a given command line, and that they are those of the command
// table.
//
// The completion reads the subcommands and options from "sdk36 --help".
// Three programs answer here: the real sdk36, and two stand-ins that print
// the synopses of the full set of subcommands, one listing the values of
// --level in its synopsis ("--level facile|moyen|difficile|extrême"), the
// other only naming it ("--level NIVEAU", with an option "--fast" of values
// "oui|non" to show that listed values are read from the synopsis).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;
using Words = std::set<std::string>;

enum Program { kReal, kListed, kNamed };

const char kListedHelp[] =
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

const char kNamedHelp[] =
    "Usage : sdk36 run FICHIER [--switches B0B1B2B3B4] [--trace] [-o SORTIE]\n"
    "        sdk36 rate FICHIER [--json] [--timeout S]\n"
    "        sdk36 generate [--level NIVEAU] [--fast oui|non] [-o SORTIE]\n"
    "        sdk36 --help\n"
    "\n"
    "  --level NIVEAU     facile (par défaut), moyen, difficile ou extrême\n";

struct Case {
  const char* name;
  Program program;
  std::string line;  // the command line up to the cursor
  Words expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": \"" << c.line << "\""; }

// Grid and game files in either case, and folders, where a grid file may be
// found; the folder also holds notes.txt and livret.pdf.
const Words kGridFiles{"grille.sdk", "AUTRE.SDK", "partie.sdkp", "SAUVE.SDKP", "lots"};
// PDF files and folders, for a booklet's name.
const Words kPdfFiles{"livret.pdf", "lots"};

const Case kCases[] = {
    {"subcommand_by_prefix", kReal, "sdk36 ru", {"run"}},
    {"own_options", kReal, "sdk36 --", {"--help", "--version"}},
    {"subcommand_options", kReal, "sdk36 run -", {"--in-place", "--switches", "--trace", "-o"}},
    {"option_given_once", kReal, "sdk36 run --trace -", {"--in-place", "--switches", "-o"}},
    {"grid_file_operand", kReal, "sdk36 run ", kGridFiles},
    {"grid_file_after_options", kReal, "sdk36 run --switches 11111 --trace ", kGridFiles},
    {"one_operand_only", kReal, "sdk36 run grille.sdk ", {}},
    {"output_file", kReal, "sdk36 run grille.sdk -o ", kGridFiles},
    {"switch_pattern_not_guessed", kReal, "sdk36 run --switches ", {}},
    {"operand_after_dashes", kReal, "sdk36 run -- ", kGridFiles},
    {"unknown_subcommand", kReal, "sdk36 frob ", {}},
    {"every_subcommand_of_sdk36", kReal, "sdk36 ", {"run", "solve", "check", "rate", "hint", "explain", "generate", "pdf"}},
    {"options_of_explain", kReal, "sdk36 explain grille.sdk -", {"--chains", "--in-place", "--json", "-o"}},
    {"level_names_of_sdk36", kReal, "sdk36 generate --level ", {"facile", "moyen", "difficile", "expert", "extrême"}},
    {"every_subcommand", kListed, "sdk36 ", {"run", "solve", "check", "rate", "generate"}},
    {"level_names", kListed, "sdk36 generate --level ", {"facile", "moyen", "difficile", "extrême"}},
    {"level_by_prefix", kListed, "sdk36 generate --minimal --level d", {"difficile"}},
    {"numbers_not_guessed", kListed, "sdk36 generate --count ", {}},
    {"no_operand", kListed, "sdk36 generate ", {}},
    {"solution_file", kListed, "sdk36 generate -o lot --solution ", kGridFiles},
    {"options_of_check", kListed, "sdk36 check grille.sdk --", {"--timeout", "--json"}},
    {"value_not_taken_for_operand", kListed, "sdk36 solve --timeout 10 ", kGridFiles},
    {"level_names_when_only_named", kNamed, "sdk36 generate --level ", {"facile", "moyen", "difficile", "expert", "extrême"}},
    {"level_by_prefix_when_only_named", kNamed, "sdk36 generate --level m", {"moyen"}},
    {"listed_values_of_another_option", kNamed, "sdk36 generate --fast ", {"oui", "non"}},
    {"subcommands_of_that_program", kNamed, "sdk36 ", {"run", "rate", "generate"}},
    {"several_grid_files", kReal, "sdk36 pdf grille.sdk AUTRE.SDK ", kGridFiles},
    {"booklet_file", kReal, "sdk36 pdf grille.sdk -o ", kPdfFiles},
    {"booklet_of_generate", kReal, "sdk36 generate --count 3 --pdf ", kPdfFiles},
    {"paper_sizes", kReal, "sdk36 pdf grille.sdk --paper ", {"a4", "letter"}},
    {"title_not_guessed", kReal, "sdk36 pdf grille.sdk --title ", {}},
    {"game_file_of_hint", kReal, "sdk36 hint S", {"SAUVE.SDKP"}},
    {"game_file_for_explain", kReal, "sdk36 explain partie.sdkp -o p", {"partie.sdkp"}},
};

class CompletionTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "completion-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "work" / "lots");
    for (const char* name : {"grille.sdk", "AUTRE.SDK", "partie.sdkp", "SAUVE.SDKP", "notes.txt", "livret.pdf"}) std::ofstream(dir_ / "work" / name) << "\n";
    fs::create_directories(dir_ / "bin-real");
    fs::create_symlink(SDK36_PATH, dir_ / "bin-real" / "sdk36");
    StandIn("bin-listed", kListedHelp);
    StandIn("bin-named", kNamedHelp);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A program "sdk36" in `folder` that prints `help` whatever it is asked.
  void StandIn(const std::string& folder, const char* help) {
    fs::create_directories(dir_ / folder);
    std::ofstream(dir_ / (folder + ".txt")) << help;
    std::ofstream(dir_ / folder / "sdk36") << "#!/bin/sh\ncat '" << (dir_ / (folder + ".txt")).string() << "'\n";
    fs::permissions(dir_ / folder / "sdk36", fs::perms::owner_all);
  }

  // The words the completion offers for `line`, the cursor at its end.
  Words Complete(const std::string& line, Program program) { return CompleteEach({line}, program).front(); }

  // The same for each of `lines`, in one shell.
  std::vector<Words> CompleteEach(const std::vector<std::string>& lines, Program program) {
    {
      std::ofstream list(dir_ / "lines.txt");
      for (const std::string& line : lines) list << line << "\n";
    }
    const std::string script =
        "source /usr/share/bash-completion/bash_completion || exit 10\n"
        "source '" COMPLETION_FILE "' || exit 11\n"
        // compopt acts only while readline runs a completion; here it has nothing to act on.
        "compopt() { :; }\n"
        "cd '" + (dir_ / "work").string() + "' || exit 12\n"
        "while IFS= read -r -u 9 COMP_LINE; do\n"
        "  COMP_POINT=${#COMP_LINE}\n"
        "  read -ra COMP_WORDS <<<\"$COMP_LINE\"\n"
        "  [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
        "  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "  COMPREPLY=()\n"
        "  _sdk36 sdk36 \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "  printf '%s\\n' \"${COMPREPLY[@]}\" '--end--'\n"
        "done 9<../lines.txt\n";
    std::vector<std::string> env = proctest::EnvironmentWithout({"PATH", "LC_ALL", "BASH_ENV", "ENV"});
    const char* const folders[] = {"bin-real", "bin-listed", "bin-named"};
    env.push_back("PATH=" + (dir_ / folders[program]).string() + ":/usr/bin:/bin");
    env.push_back("LC_ALL=C.UTF-8");
    const proctest::Outcome outcome = proctest::Run("/bin/bash", {"--norc", "-c", script}, env);
    EXPECT_EQ(outcome.exit, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    std::vector<Words> offered(1);
    std::istringstream in(outcome.out);
    for (std::string word; std::getline(in, word);) {
      if (word == "--end--") {
        offered.emplace_back();
      } else if (!word.empty()) {
        offered.back().insert(word);
      }
    }
    offered.pop_back();  // the one begun after the last line
    EXPECT_EQ(offered.size(), lines.size()) << outcome.out;
    offered.resize(lines.size());
    return offered;
  }

  fs::path dir_;
};

class Sdk36Completion : public CompletionTest, public testing::WithParamInterface<Case> {};

TEST_P(Sdk36Completion, Offers) {
  const Case& c = GetParam();
  EXPECT_EQ(Complete(c.line, c.program), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, Sdk36Completion, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// With the real sdk36, the completion offers what the command table holds:
// every subcommand, every option of each, grid files for a file operand and
// a file option's value, nothing to guess for a number or a duration.
TEST_F(CompletionTest, FollowsTheCommandTable) {
  using mosalix::cli::ValueKind;
  std::vector<std::string> lines{"sdk36 "};
  std::vector<Words> expected(1);
  for (const mosalix::cli::Command& command : mosalix::cli::Commands()) {
    const std::string line = std::string("sdk36 ") + command.name + " ";
    expected.front().insert(command.name);
    lines.push_back(line + "-");
    expected.emplace_back();
    for (const mosalix::cli::Option& option : command.options) expected.back().insert(option.name);
    lines.push_back(line);
    expected.push_back(command.operand != nullptr ? kGridFiles : Words{});
    for (const mosalix::cli::Option& option : command.options) {
      if (option.kind == ValueKind::File) {
        lines.push_back(line + option.name + " ");
        // A booklet's name ("LIVRET.pdf") to PDF files, any other to grid files.
        const std::string value = option.value;
        const bool pdf = value.size() > 4 && value.compare(value.size() - 4, 4, ".pdf") == 0;
        expected.push_back(pdf ? kPdfFiles : kGridFiles);
      } else if (option.kind == ValueKind::Seconds) {
        lines.push_back(line + option.name + " ");
        expected.emplace_back();
      }
    }
  }
  const std::vector<Words> offered = CompleteEach(lines, kReal);
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(offered[i], expected[i]) << '"' << lines[i] << '"';
}

}  // namespace
