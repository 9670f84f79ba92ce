// The manual pages stay in step with what the programs say of themselves:
// every option that "mosalix --help" prints is in the French and in the
// English page of mosalix, and every option that page gives exists; both
// pages carry the release. sdk36's page is held to its command table by
// tests/cli.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mosalix_version.h"
#include "man_page.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;
using namespace manpage;

const fs::path kManDir = MAN_DIR;
const char* const kLanguages[] = {"fr", "en"};

std::string Page(const std::string& lang, const std::string& name) { return manpage::Page(kManDir, lang, name); }

std::string Help(const char* program) {
  const proctest::Outcome outcome = proctest::Run(
      program, {"--help"}, proctest::EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}));
  EXPECT_EQ(outcome.exit, 0) << program << " --help";
  return outcome.out;
}

class ManPages : public testing::TestWithParam<const char*> {};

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

}  // namespace
