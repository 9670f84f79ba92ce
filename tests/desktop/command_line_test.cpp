// mosalix as a process started from a terminal with no display at all:
// --help, --version and refused command lines must answer without the
// toolkit ever starting (it would abort for want of a display). A display
// named that does not answer is reported in French with status 1, as none at
// all is, whether the toolkit had to start to find out or not. sdk36's
// command line is tested in tests/cli.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mosalix_version.h"
#include "process.h"

namespace {

using proctest::Outcome;

const std::vector<std::string> kNoDisplay =
    proctest::EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});

Outcome Mosalix(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& variables = {}) {
  std::vector<std::string> environment = kNoDisplay;
  environment.insert(environment.end(), variables.begin(), variables.end());
  return proctest::Run(program, args, environment);
}

const std::string kUsageHint = " « mosalix --help » décrit l'usage.\n";

struct Case {
  const char* name;
  std::vector<std::string> args;
  int exit;
  std::string out;  // exact; "*help*" for the help text
  std::string err;  // exact
  std::vector<std::string> env = {};  // variables set on top of an environment without a display
  const char* stdoutTo = nullptr;      // standard output sent there instead of a file
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kVersion = "mosalix (Mosalix) " MOSALIX_VERSION "\n";

// An X display that nothing serves: no server has its socket, and the TCP
// port that the X library falls back to, 6000 + 59536 modulo 65536, is port
// 0, which takes no connection.
const std::string kDeadX11 = ":59536";
const std::string kNoDisplayAt = "mosalix : Aucun affichage disponible (impossible d'ouvrir ";

const Case kCases[] = {
    {"help", {"--help"}, 0, "*help*", ""},
    {"help_short", {"-h"}, 0, "*help*", ""},
    {"help_before_a_file", {"--help", "grille.sdk"}, 0, "*help*", ""},
    {"version", {"--version"}, 0, kVersion, ""},
    {"version_short", {"-v"}, 0, kVersion, ""},
    {"version_single_dash_word", {"-version"}, 0, kVersion, ""},
    {"unknown_long_option", {"--frob"}, 2, "", "mosalix : Option inconnue « --frob »." + kUsageHint},
    {"unknown_option_with_value", {"--frob=3", "grille.sdk"}, 2, "", "mosalix : Option inconnue « --frob »." + kUsageHint},
    {"letters_run_together", {"-hv"}, 2, "", "mosalix : Option inconnue « -hv »." + kUsageHint},
    {"unknown_option_beats_help", {"--help", "-x"}, 2, "", "mosalix : Option inconnue « -x »." + kUsageHint},
    {"two_files", {"a.sdk", "b.sdk"}, 2, "", "mosalix : Un seul fichier est attendu, « b.sdk » est de trop." + kUsageHint},
    {"empty_file_name", {""}, 2, "", "mosalix : Le nom du fichier est vide." + kUsageHint},
    {"qt_option_without_its_value", {"-platform"}, 2, "", "mosalix : L'option « -platform » attend une valeur." + kUsageHint},
    {"version_with_a_value", {"--version=1"}, 2, "", "mosalix : L'option « --version » ne prend pas de valeur." + kUsageHint},
    {"help_with_a_value", {"--help=x", "grille.sdk"}, 2, "",
     "mosalix : L'option « --help » ne prend pas de valeur." + kUsageHint},
    {"qt_switch_with_a_value", {"-reverse=oui"}, 2, "", "mosalix : L'option « -reverse » ne prend pas de valeur." + kUsageHint},
    {"file_without_display", {"grille.sdk"}, 1, "",
     "mosalix : Aucun affichage disponible (ni DISPLAY ni WAYLAND_DISPLAY n'est défini).\n"},
    {"qt_option_and_file_without_display", {"-style", "Fusion", "grille.sdk"}, 1, "",
     "mosalix : Aucun affichage disponible (ni DISPLAY ni WAYLAND_DISPLAY n'est défini).\n"},
    {"dashes_end_the_options", {"--", "--help"}, 1, "",
     "mosalix : Aucun affichage disponible (ni DISPLAY ni WAYLAND_DISPLAY n'est défini).\n"},
    {"empty_display_variable", {"grille.sdk"}, 1, "",
     "mosalix : Aucun affichage disponible (ni DISPLAY ni WAYLAND_DISPLAY n'est défini).\n", {"DISPLAY="}},
    // A full device takes none of the help or the version: said as sdk36 says it.
    {"help_onto_a_full_device", {"--help"}, 2, "", "mosalix : Impossible d'écrire sur la sortie standard.\n", {}, "/dev/full"},
    {"version_onto_a_full_device", {"--version"}, 2, "", "mosalix : Impossible d'écrire sur la sortie standard.\n", {},
     "/dev/full"},
    // Qt has to start to find these out.
    {"x11_display_that_does_not_answer", {"grille.sdk"}, 1, "", kNoDisplayAt + "« " + kDeadX11 + " »).\n",
     {"DISPLAY=" + kDeadX11}},
    {"display_option_read", {"-display", kDeadX11, "grille.sdk"}, 1, "", kNoDisplayAt + "« " + kDeadX11 + " »).\n"},
    {"display_option_over_the_variable", {"--display", kDeadX11}, 1, "", kNoDisplayAt + "« " + kDeadX11 + " »).\n",
     {"DISPLAY=:0"}},
    {"wayland_display_that_does_not_answer", {"grille.sdk"}, 1, "", kNoDisplayAt + "« mosalix-aucun »).\n",
     {"WAYLAND_DISPLAY=mosalix-aucun"}},
    {"neither_display_answers", {}, 1, "", kNoDisplayAt + "ni « " + kDeadX11 + " » ni « mosalix-aucun »).\n",
     {"DISPLAY=" + kDeadX11, "WAYLAND_DISPLAY=mosalix-aucun"}},
    {"platform_without_its_display", {"-platform", "xcb", "grille.sdk"}, 1, "",
     "mosalix : Aucun affichage disponible (la plateforme « xcb » de Qt ne démarre pas).\n",
     {"WAYLAND_DISPLAY=mosalix-aucun"}},
};

class MosalixCommandLine : public testing::TestWithParam<Case> {};

TEST_P(MosalixCommandLine, AnswersWithoutDisplay) {
  const Case& c = GetParam();
  std::vector<std::string> args = c.args;
  if (c.stdoutTo != nullptr) {
    args.insert(args.begin(), {"-c", std::string("exec \"$0\" \"$@\" >") + c.stdoutTo, MOSALIX_PATH});
  }
  const Outcome outcome = c.stdoutTo != nullptr ? Mosalix("/bin/sh", args, c.env) : Mosalix(MOSALIX_PATH, args, c.env);
  EXPECT_EQ(outcome.exit, c.exit);
  EXPECT_EQ(outcome.err, c.err);
  if (c.out == "*help*") {
    EXPECT_EQ(outcome.out.rfind("Usage : mosalix [OPTION]... [FICHIER]\n", 0), 0u) << outcome.out;
    for (const char* option : {"-h, --help", "-v, --version"}) EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
  } else {
    EXPECT_EQ(outcome.out, c.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MosalixCommandLine, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
