// Reading the manual pages as a person reads them, for the tests that hold
// them to what the programs say of themselves: roff reduced to plain text,
// the options a text names, and sdk36's page cut into its subcommands.
//
// sdk36's help begins with one synopsis line per subcommand ("sdk36 run
// FICHIER [--switches B0B1B2B3B4] ..."), then "sdk36 --help" and the like. In
// a page, a subcommand has a subsection (".SS run") whose options are its own;
// outside those subsections a line naming "sdk36 WORD" speaks of subcommand
// WORD and any other line of the program itself.
#pragma once

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace manpage {

using Options = std::set<std::string>;

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Roff text as it reads: "\-" is a dash, font changes vanish.
inline std::string Plain(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\\f(\[[A-Z]*\]|\(..|[A-Z]))"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  line = std::regex_replace(line, std::regex(R"(\\&)"), "");
  return line;
}

// The options a text names: "-o", "--switches", "-platform" standing as a
// word of their own (not the dash inside "sous-commande" or "Ctrl-C").
inline Options OptionsIn(const std::string& text) {
  static const std::regex option(R"((^|[\s\[(|,"])(--?[A-Za-z][A-Za-z0-9-]*))");
  Options found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[2]);
  return found;
}

// The subcommand a line speaks of through "sdk36 WORD", or "".
inline std::string SubcommandNamed(const std::string& line) {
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
inline Description FromSdk36Help(const std::string& help) {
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

inline std::vector<Section> Sections(const std::string& page) {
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

inline Description FromSdk36Page(const std::string& page, const std::set<std::string>& subcommandHeadings) {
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
inline std::set<std::string> SubcommandHeadings(const std::string& page) {
  std::set<std::string> names;
  static const std::regex ss(R"re(^\.SS\s+"?([a-z][a-z0-9-]*)"?\s*$)re");
  for (const std::string& line : Lines(page)) {
    std::smatch m;
    if (std::regex_match(line, m, ss)) names.insert(m[1].str());
  }
  return names;
}

inline std::string Join(const Options& options) {
  std::string text;
  for (const std::string& o : options) text += (text.empty() ? "" : " ") + o;
  return text.empty() ? "(none)" : text;
}

// A page as the build renders it: DIR/LANG/man6/NAME.6.
inline std::string Page(const std::filesystem::path& dir, const std::string& lang, const std::string& name) {
  const std::filesystem::path path = dir / lang / "man6" / (name + ".6");
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return proctest::ReadAll(path);
}

}  // namespace manpage
