// The French reasons of system errors and the way messages show file names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "gridfile.h"
#include "memory_grid.h"

namespace {

using namespace mosalix;
using namespace mosalix::gridfile;

// Pins down the French text a user reads when a grid file cannot be opened or created: the wording
// for a system error number, the form in which a file name is shown, and the full sentence joining
// the two. Errors and names come from tables whose rows become separate tests, named by their
// label. The last test takes a name with control bytes through Load and Store.
struct ReasonRow {
  const char* label;
  int error;
  const char* french;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReasonRow.
void PrintTo(const ReasonRow& r, std::ostream* os) { *os << r.label; }

class SystemReasonTest : public testing::TestWithParam<ReasonRow> {};

TEST_P(SystemReasonTest, IsTheFrenchWording) { EXPECT_EQ(SystemReason(GetParam().error), GetParam().french); }

// Labels become part of the test names, so they must be unique and hold only letters, digits and
// underscores. 4095 and -3 match no system error and must come back as the number, sign included.
INSTANTIATE_TEST_SUITE_P(
    Errors, SystemReasonTest,
    testing::Values(ReasonRow{"NoSuchFile", ENOENT, "fichier ou dossier introuvable"},
                    ReasonRow{"CrossDevice", EXDEV, "opération impossible entre deux systèmes de fichiers différents"},
                    ReasonRow{"NoReader", ENXIO, "périphérique ou adresse introuvable"},
                    ReasonRow{"Loop", ELOOP, "trop de liens symboliques à suivre (les liens forment peut-être une boucle)"},
                    ReasonRow{"AccessAndPermissionDiffer", EPERM, "opération non permise"},
                    ReasonRow{"UnknownNumberFallsBack", 4095, "erreur du système n° 4095"},
                    ReasonRow{"NegativeNumberFallsBack", -3, "erreur du système n° -3"}),
    [](const testing::TestParamInfo<ReasonRow>& info) { return std::string(info.param.label); });

// Every reason an open, read, write, flush, link or rename of a grid file
// can meet has its own wording: none falls back to the number, none is the
// system's English text.
TEST(SystemReason, CoversEveryReasonALoadOrStoreMeets) {
  const int errors[] = {ENOENT,  EACCES, EPERM,  EROFS,  ENOSPC,    EDQUOT, EISDIR, ENOTDIR,   ELOOP,
                        ENAMETOOLONG, EXDEV, EIO, EMFILE, ENFILE, ETXTBSY, EBUSY, EFBIG, ENXIO, EINVAL,
                        EAGAIN, EMLINK, EOVERFLOW, EFAULT, EINTR, ESPIPE, EPIPE, ENOMEM, EBADF, EEXIST,
                        ENOTEMPTY, ESTALE, EOPNOTSUPP, ENOLCK, ETIMEDOUT, ENODEV, ENOTCONN, ENOMEDIUM, EUCLEAN};
  for (const int error : errors) {
    const std::string reason = SystemReason(error);
    // The fallback carries this mark, as in "erreur du système n° 4095".
    EXPECT_EQ(reason.find("n°"), std::string::npos) << error << ": " << reason;
    EXPECT_NE(reason, std::strerror(error)) << error;
    ASSERT_FALSE(reason.empty());
    // Only ASCII a to z passes: a reason starting with "é" would fail, as its first byte in UTF-8
    // is 0xC3.
    EXPECT_TRUE(reason[0] >= 'a' && reason[0] <= 'z') << reason;  // it follows " : " in a sentence
  }
}

struct NameRow {
  const char* label;
  std::string name;
  std::string shown;
};
void PrintTo(const NameRow& r, std::ostream* os) { *os << r.label; }

class ShownNameTest : public testing::TestWithParam<NameRow> {};

TEST_P(ShownNameTest, EscapesWhatIsNotPlainText) { EXPECT_EQ(ShownName(GetParam().name), GetParam().shown); }

// What it shows is plain text: escaping it again changes nothing, and no
// byte of it is a control character.
TEST_P(ShownNameTest, ShowsPlainTextThatStaysAsItIs) {
  const std::string shown = ShownName(GetParam().name);
  // Holds because a backslash is left alone: the "\x0A" made from a line break is not escaped
  // again.
  EXPECT_EQ(ShownName(shown), shown);
  // Where char is signed, 0xC3 without the cast would be -61, and the comparison with 0x20 would
  // reject "é".
  for (const char ch : shown) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << shown;
}

// A hex escape takes every hex digit that follows, so "\x9B" "31m" must stay split. Bad UTF-8 is
// escaped byte by byte: C0 AF is an overlong "/", ED A0 80 would be U+D800, F4 90 80 80 would be
// U+110000. U+202E and U+2028 are valid but escaped too, as they change how the line is laid out.
INSTANTIATE_TEST_SUITE_P(
    Names, ShownNameTest,
    testing::Values(NameRow{"Plain", "/home/léa/grille d'été.sdk", "/home/léa/grille d'été.sdk"},
                    NameRow{"FourByteCharacter", "g\xF0\x9F\x98\x80.sdk", "g\xF0\x9F\x98\x80.sdk"},
                    NameRow{"BackslashStays", "a\\b.sdk", "a\\b.sdk"},
                    NameRow{"LineBreakAndTab", "a\nb\tc\r.sdk", "a\\x0Ab\\x09c\\x0D.sdk"},
                    NameRow{"TerminalEscapeSequence", "x\x1b]0;title\x07\x1b[2J.sdk", "x\\x1B]0;title\\x07\\x1B[2J.sdk"},
                    NameRow{"Delete", "a\x7f", "a\\x7F"},
                    NameRow{"C1ControlSequenceIntroducer", "a\xC2\x9B" "31m", "a\\xC2\\x9B31m"},
                    NameRow{"Latin1Byte", "caf\xE9.sdk", "caf\\xE9.sdk"},
                    NameRow{"CutSequenceAtTheEnd", "a\xE2\x82", "a\\xE2\\x82"},
                    NameRow{"CutSequenceBeforeText", "\xE2\x82z", "\\xE2\\x82z"},
                    NameRow{"Overlong", "\xC0\xAF", "\\xC0\\xAF"},
                    NameRow{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
                    NameRow{"PastTheLastCodePoint", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
                    NameRow{"RightToLeftOverride", "abc\xE2\x80\xAEkds.exe", "abc\\xE2\\x80\\xAEkds.exe"},
                    NameRow{"LineSeparator", "a\xE2\x80\xA8" "b", "a\\xE2\\x80\\xA8b"},
                    NameRow{"NulByte", std::string("a\0b", 3), "a\\x00b"}),
    [](const testing::TestParamInfo<NameRow>& info) { return std::string(info.param.label); });

// The messages that name a file show it escaped.
TEST(ShownName, MessagesOfLoadAndStoreShowNamesEscaped) {
  // The folder must not exist, so that Load and Store both fail with ENOENT.
  const std::string name = "/nonexistent-folder/\x1b[31mred\n\xff.sdk";
  const std::string shown = "« /nonexistent-folder/\\x1B[31mred\\x0A\\xFF.sdk »";
  MemoryGrid grid;
  const LoadResult loaded = Load(name, grid);
  EXPECT_EQ(loaded.message, "Impossible d'ouvrir le fichier " + shown + " : fichier ou dossier introuvable.");
  const StoreResult stored = Store(name, grid);
  EXPECT_EQ(stored.message, "Impossible de créer le fichier " + shown + " : fichier ou dossier introuvable.");
}

}  // namespace
