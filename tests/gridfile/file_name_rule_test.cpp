/*
 * Checks the name a grid is saved under, given the name chosen for it. Each case pairs a chosen
 * name with the written one expected. In these cases the part after the last slash keeps a ".sdk"
 * ending in upper or lower case; it loses a dot and what follows when that dot stands fourth from
 * the end or starts a shorter name; otherwise ".sdk" is added.
 */
#include <gtest/gtest.h>

#include <string>

#include "gridfile.h"

namespace {

using mosalix::gridfile::FileNameRule;

struct NameCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits or underscores.
  const char* label;
  std::string chosen;
  std::string written;
};

class FileNameRuleTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameRuleTest, LooksAtTheLastFourCharactersOnly) {
  EXPECT_EQ(FileNameRule(GetParam().chosen), GetParam().written);
}

// The window is four characters wide: "a.b.c" ends in ".b.c", which starts with a dot, so "a"
// remains and becomes "a.sdk", while "puzzle.sd" ends in "e.sd" and becomes "puzzle.sd.sdk".
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameRuleTest,
    testing::Values(
        NameCase{"NoExtension", "/home/ana/grilles/puzzle", "/home/ana/grilles/puzzle.sdk"},
        NameCase{"OtherExtensionReplaced", "/home/ana/grilles/puzzle.txt", "/home/ana/grilles/puzzle.sdk"},
        NameCase{"UpperCaseKept", "/home/ana/grilles/puzzle.SDK", "/home/ana/grilles/puzzle.SDK"},
        NameCase{"MixedCaseKept", "/home/ana/grilles/puzzle.Sdk", "/home/ana/grilles/puzzle.Sdk"},
        NameCase{"LowerCaseKept", "/home/ana/grilles/puzzle.sdk", "/home/ana/grilles/puzzle.sdk"},
        NameCase{"TwoLetterExtensionKept", "/home/ana/grilles/puzzle.sd", "/home/ana/grilles/puzzle.sd.sdk"},
        NameCase{"FourLetterExtensionKept", "/home/ana/grilles/puzzle.text", "/home/ana/grilles/puzzle.text.sdk"},
        NameCase{"NoSearchForTheLastDot", "/home/ana/grilles/a.b.c", "/home/ana/grilles/a.sdk"},
        NameCase{"RelativeFolder", "grilles/puzzle.txt", "grilles/puzzle.sdk"},
        // The rule acts on the file's name: the dots of the folders in front are theirs.
        NameCase{"DotInFolderLeftToTheFolder", "/g/v.1/p", "/g/v.1/p.sdk"},
        NameCase{"FolderWithAnExtensionOfItsOwn", "grilles.d/x", "grilles.d/x.sdk"},
        NameCase{"ShortNameInAFolderWithADot", "x.1/a", "x.1/a.sdk"},
        NameCase{"ShortNameInTheCurrentFolder", "./ab", "./ab.sdk"},
        NameCase{"ShortNameInTheParentFolder", "../xy", "../xy.sdk"},
        NameCase{"NoSearchForTheLastDotInAFolder", "d.e/a.b.c", "d.e/a.sdk"},
        NameCase{"ShorterThanFourWithDotInAFolder", "/g/.sd", "/g/.sdk"},
        NameCase{"ShorterThanFourWithDot", ".sd", ".sdk"},
        NameCase{"ShorterThanFourWithoutDot", "ab", "ab.sdk"},
        NameCase{"Empty", "", ".sdk"},
        // Characters, not bytes: "é" is two bytes but one character.
        NameCase{"AccentedExtensionOfThreeCharacters", "/g/grille.été", "/g/grille.sdk"},
        // Counted in bytes, ".aé" would be four and taken for an extension.
        NameCase{"AccentedTwoCharacterExtensionKept", "/g/x.aé", "/g/x.aé.sdk"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

}  // namespace
