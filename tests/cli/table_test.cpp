// sdk36 as a whole, as its command table makes it: --help and --version with
// no display, the help's synopses, and the manual pages, French and English,
// held to the table (every subcommand and option in it is in the pages, and
// every option the pages give a subcommand is in it).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "man_page.h"
#include "mosalix_version.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;
using namespace manpage;
using proctest::Outcome;

const std::vector<std::string> kNoDisplay =
    proctest::EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});

Outcome Sdk36(const std::vector<std::string>& args) { return proctest::Run(SDK36_PATH, args, kNoDisplay); }

// What the table says of the program: its own options, and each subcommand's.
Description FromTable() {
  Description d;
  d.own = {"--help", "--version"};
  for (const mosalix::cli::Command& command : mosalix::cli::Commands()) {
    Options& options = d.subcommands[command.name];
    for (const mosalix::cli::Option& option : command.options) options.insert(option.name);
  }
  return d;
}

// ---- The program ----

TEST(Sdk36CommandLine, VersionNeedsNoSubcommand) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                               std::vector<std::string>{"run", "--version"}}) {
    const Outcome outcome = Sdk36(args);
    EXPECT_EQ(outcome.exit, 0);
    EXPECT_EQ(outcome.out, "sdk36 (Mosalix) " MOSALIX_VERSION "\n");
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(Sdk36CommandLine, VersionAfterDashesIsAFileName) {
  const Outcome outcome = Sdk36({"run", "--", "--version"});
  EXPECT_EQ(outcome.exit, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("--version"), std::string::npos) << outcome.err;
}

TEST(Sdk36CommandLine, HelpListsVersion) {
  const Outcome outcome = Sdk36({"--help"});
  EXPECT_EQ(outcome.exit, 0);
  EXPECT_NE(outcome.out.find("\n        sdk36 --version\n"), std::string::npos) << outcome.out;
}

// Help and version that cannot be written fail as every other output does.
TEST(Sdk36CommandLine, HelpAndVersionReportAFailedWrite) {
  for (const char* asked : {"--help", "--version", "run --help"}) {
    const Outcome o = proctest::Run("/bin/sh", {"-c", std::string("\"$1\" ") + asked + " > /dev/full", "sh", SDK36_PATH},
                                    kNoDisplay);
    EXPECT_EQ(o.exit, 2) << asked;
    EXPECT_EQ(o.err, "sdk36 : Impossible d'écrire sur la sortie standard.\n") << asked;
  }
}

// The help's synopses are the table's, in its order, and "sdk36 NAME --help"
// gives that command's synopsis and description alone.
TEST(Sdk36CommandLine, HelpGivesTheTable) {
  const Outcome all = Sdk36({"--help"});
  ASSERT_EQ(all.exit, 0);
  std::string synopses;
  for (const mosalix::cli::Command& command : mosalix::cli::Commands()) {
    synopses += (synopses.empty() ? "Usage : " : "        ") + mosalix::cli::Synopsis(command) + "\n";
  }
  EXPECT_EQ(all.out.rfind(synopses, 0), 0u) << all.out;
  const Description help = FromSdk36Help(all.out);
  const Description table = FromTable();
  EXPECT_EQ(help.own, table.own);
  EXPECT_EQ(help.subcommands, table.subcommands);

  for (const mosalix::cli::Command& command : mosalix::cli::Commands()) {
    const Outcome one = Sdk36({command.name, "--help"});
    EXPECT_EQ(one.exit, 0);
    EXPECT_EQ(one.out.rfind("Usage : " + mosalix::cli::Synopsis(command) + "\n\nsdk36 " + command.name + " : ", 0), 0u)
        << one.out;
    for (const mosalix::cli::Option& option : command.options) {
      EXPECT_NE(one.out.find(std::string("\n  ") + option.name + " "), std::string::npos) << option.name << "\n" << one.out;
    }
  }
}

// ---- The manual pages ----

class ManPages : public testing::TestWithParam<const char*> {};

TEST_P(ManPages, Sdk36PageCoversTheTable) {
  const std::string lang = GetParam();
  const std::string page = manpage::Page(MAN_DIR, lang, "sdk36");
  const Description table = FromTable();
  ASSERT_FALSE(table.subcommands.empty());
  const Description documented = FromSdk36Page(page, SubcommandHeadings(page));

  EXPECT_EQ(documented.own, table.own) << lang << " page, sdk36's own options: page " << Join(documented.own)
                                       << ", table " << Join(table.own);
  for (const auto& [name, options] : table.subcommands) {
    const auto it = documented.subcommands.find(name);
    ASSERT_NE(it, documented.subcommands.end()) << lang << " page: no subsection for subcommand " << name;
    EXPECT_EQ(it->second, options) << lang << " page, sdk36 " << name << ": page " << Join(it->second) << ", table "
                                   << Join(options);
  }
  // A page may run ahead of the program it documents: named, not compared.
  std::string ahead;
  for (const auto& [name, options] : documented.subcommands)
    if (table.subcommands.count(name) == 0) ahead += " " + name;
  if (!ahead.empty()) std::cout << lang << " page documents subcommands the table does not list yet:" << ahead << "\n";
}

INSTANTIATE_TEST_SUITE_P(Languages, ManPages, testing::Values("fr", "en"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The reading rules of the test itself, on small texts whose answer is known.
TEST(ManPageReading, OptionsAreWordsOfTheirOwn) {
  EXPECT_EQ(OptionsIn(Plain(R"([\fB\-\-switches\fR \fIB\fR] [\fB\-o\fR x] sous\-commande Ctrl\-C \-\- -platform)")),
            (Options{"--switches", "-o", "-platform"}));
}

TEST(ManPageReading, HelpSynopsesGiveSubcommandsAndOwnOptions) {
  const Description d = FromSdk36Help(
      "Usage : sdk36 run FICHIER [--trace] [-o SORTIE]\n"
      "        sdk36 generate [--level facile|moyen] [--seed N]\n"
      "        sdk36 --help\n"
      "\n"
      "sdk36 run : [--not-a-synopsis]\n");
  EXPECT_EQ(d.own, (Options{"--help"}));
  EXPECT_EQ(d.subcommands.at("run"), (Options{"--trace", "-o"}));
  EXPECT_EQ(d.subcommands.at("generate"), (Options{"--level", "--seed"}));
  EXPECT_EQ(d.subcommands.size(), 2u);
}

TEST(ManPageReading, PageLinesAreGivenToTheirSubcommand) {
  const std::string page =
      ".SH SYNOPSIS\n"
      "\\fBsdk36 solve\\fR \\fIF\\fR [\\fB\\-\\-timeout\\fR \\fIS\\fR]\n"
      ".br\n"
      "\\fBsdk36 \\-\\-version\\fR\n"
      ".SS run\n"
      ".TP\n"
      ".B \\-\\-trace\n"
      ".SH OPTIONS\n"
      ".B \\-\\-help\n";
  const Description d = FromSdk36Page(page, SubcommandHeadings(page));
  EXPECT_EQ(d.own, (Options{"--help", "--version"}));
  EXPECT_EQ(d.subcommands.at("solve"), (Options{"--timeout"}));
  EXPECT_EQ(d.subcommands.at("run"), (Options{"--trace"}));
}

}  // namespace
