// The manual pages stay in step with what the programs say of themselves:
// every subcommand and option that "sdk36 --help" and "mosalix --help" print
// is in the French and in the English page, and every option a page gives
// for them exists.
//
// sdk36's help begins with one synopsis line per subcommand ("sdk36 run
// FICHIER [--switches B0B1B2B3B4] ..."), then "sdk36 --help" and the like. In
// a page, a subcommand has a subsection (".SS run") whose options are its own;
// outside those subsections a line naming "sdk36 WORD" speaks of subcommand
// WORD and any other line of the program itself. Subcommands that a page
// describes but that --help does not list are not compared: the page may run
// ahead of the program it documents, and the test names them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mosalix_version.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;
using Options = std::set<std::string>;

const fs::path kManDir = MAN_DIR;
const char* const kLanguages[] = {"fr", "en"};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Roff text as it reads: "\-" is a dash, font changes vanish.
std::string Plain(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\\f(\[[A-Z]*\]|\(..|[A-Z]))"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  line = std::regex_replace(line, std::regex(R"(\\&)"), "");
  return line;
}

// The options a text names: "-o", "--switches", "-platform" standing as a
// word of their own (not the dash inside "sous-commande" or "Ctrl-C").
Options OptionsIn(const std::string& text) {
  static const std::regex option(R"((^|[\s\[(|,"])(--?[A-Za-z][A-Za-z0-9-]*))");
  Options found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[2]);
  return found;
}

// The subcommand a line speaks of through "sdk36 WORD", or "".
std::string SubcommandNamed(const std::string& line) {
  static const std::regex named(R"((^|\s)sdk36 ([a-z][a-z0-9-]*))");
  std::smatch m;
  return std::regex_search(line, m, named) ? m[2].str() : std::string();
}

// What a program's help or page says: its own options, and each
// subcommand's options.
struct Description {
  Options own;
  std::map<std::string, Options> subcommands;
};

// The first paragraph of "sdk36 --help": its synopsis lines.
Description FromSdk36Help(const std::string& help) {
  Description d;
  for (std::string line : Lines(help)) {
    if (line.empty()) break;
    line = std::regex_replace(line, std::regex(R"(^Usage\s*:\s*|^\s+)"), "");
    std::istringstream words(line);
    std::string program, second;
    words >> program >> second;
    if (program != "sdk36") continue;
    if (second.rfind('-', 0) == 0) {
      const Options options = OptionsIn(line);
      d.own.insert(options.begin(), options.end());
    } else {
      const Options options = OptionsIn(line);
      d.subcommands[second].insert(options.begin(), options.end());
    }
  }
  return d;
}

// A page cut at its ".SH" and ".SS" headings.
struct Section {
  std::string heading;  // plain text, quotes removed
  std::vector<std::string> lines;
};

std::vector<Section> Sections(const std::string& page) {
  std::vector<Section> sections{{"", {}}};
  static const std::regex heading(R"re(^\.S[HS]\s+"?([^"]*)"?\s*$)re");
  for (const std::string& raw : Lines(page)) {
    if (raw.rfind(".\\\"", 0) == 0) continue;  // comment
    std::smatch m;
    if (std::regex_match(raw, m, heading)) {
      sections.push_back({Plain(m[1].str()), {}});
    } else {
      sections.back().lines.push_back(Plain(raw));
    }
  }
  return sections;
}

Description FromSdk36Page(const std::string& page, const std::set<std::string>& subcommandHeadings) {
  Description d;
  for (const Section& section : Sections(page)) {
    const bool ofSubcommand = subcommandHeadings.count(section.heading) != 0;
    if (ofSubcommand) d.subcommands[section.heading];  // present even without options
    for (const std::string& line : section.lines) {
      const Options options = OptionsIn(line);
      const std::string named = ofSubcommand ? section.heading : SubcommandNamed(line);
      if (named.empty()) {
        d.own.insert(options.begin(), options.end());
      } else {
        d.subcommands[named].insert(options.begin(), options.end());
      }
    }
  }
  return d;
}

// The ".SS" headings of a page that are one lower-case word: its subcommands.
std::set<std::string> SubcommandHeadings(const std::string& page) {
  std::set<std::string> names;
  static const std::regex ss(R"re(^\.SS\s+"?([a-z][a-z0-9-]*)"?\s*$)re");
  for (const std::string& line : Lines(page)) {
    std::smatch m;
    if (std::regex_match(line, m, ss)) names.insert(m[1].str());
  }
  return names;
}

std::string Page(const std::string& lang, const std::string& name) {
  const fs::path path = kManDir / lang / "man6" / (name + ".6");
  EXPECT_TRUE(fs::exists(path)) << path;
  return proctest::ReadAll(path);
}

std::string Help(const char* program) {
  const proctest::Outcome outcome = proctest::Run(
      program, {"--help"}, proctest::EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}));
  EXPECT_EQ(outcome.exit, 0) << program << " --help";
  return outcome.out;
}

std::string Join(const Options& options) {
  std::string text;
  for (const std::string& o : options) text += (text.empty() ? "" : " ") + o;
  return text.empty() ? "(none)" : text;
}

class ManPages : public testing::TestWithParam<const char*> {};

TEST_P(ManPages, Sdk36PageCoversItsHelp) {
  const std::string lang = GetParam();
  const std::string page = Page(lang, "sdk36");
  const Description help = FromSdk36Help(Help(SDK36_PATH));
  ASSERT_FALSE(help.subcommands.empty()) << "no subcommand found in sdk36 --help";
  const Description documented = FromSdk36Page(page, SubcommandHeadings(page));

  EXPECT_EQ(documented.own, help.own) << lang << " page, sdk36's own options: page " << Join(documented.own)
                                      << ", --help " << Join(help.own);
  for (const auto& [name, options] : help.subcommands) {
    const auto it = documented.subcommands.find(name);
    ASSERT_NE(it, documented.subcommands.end()) << lang << " page: no subsection for subcommand " << name;
    EXPECT_EQ(it->second, options) << lang << " page, sdk36 " << name << ": page " << Join(it->second)
                                   << ", --help " << Join(options);
  }
  std::string ahead;
  for (const auto& [name, options] : documented.subcommands)
    if (help.subcommands.count(name) == 0) ahead += " " + name;
  if (!ahead.empty()) std::cout << lang << " page documents subcommands --help does not list yet:" << ahead << "\n";
}

TEST_P(ManPages, MosalixPageCoversItsHelp) {
  const std::string lang = GetParam();
  Options documented;
  for (const Section& section : Sections(Page(lang, "mosalix")))
    for (const std::string& line : section.lines) {
      const Options options = OptionsIn(line);
      documented.insert(options.begin(), options.end());
    }
  const Options help = OptionsIn(Help(MOSALIX_PATH));
  EXPECT_FALSE(help.empty());
  EXPECT_EQ(documented, help) << lang << " page: " << Join(documented) << "; --help: " << Join(help);
}

// Both pages carry the release the programs report.
TEST_P(ManPages, TitleLineCarriesTheRelease) {
  for (const char* name : {"mosalix", "sdk36"}) {
    const std::string page = Page(GetParam(), name);
    const std::vector<std::string> lines = Lines(page);
    std::string title;
    for (const std::string& line : lines)
      if (line.rfind(".TH ", 0) == 0) title = line;
    EXPECT_NE(title.find("\"Mosalix " MOSALIX_VERSION "\""), std::string::npos) << name << ": " << title;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ManPages, testing::ValuesIn(kLanguages),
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
