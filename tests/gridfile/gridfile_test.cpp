/*
 * Holds the reading and storing of grid files to their rules, on real files in a temporary folder
 * made anew for each test. ReadGridFile takes a file to an array of cell texts, Load takes one to
 * a grid's cells, and Store takes a grid to a file. Several rules are tables of cases run through
 * one parameterized body, with the expected cells built by TextsOf. Where a load or a store must
 * fail, tests also check that the grid or the old file is as it was and that no stray file is
 * left.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gridfile.h"
#include "memory_grid.h"
#include "symbols.h"

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using namespace mosalix::gridfile;

using Rows = std::vector<std::string>;

// A full valid grid with every seventh cell or so left empty (a space).
Rows SampleRows() {
  Rows rows;
  for (int r = 0; r < kSide; ++r) {
    std::string row;
    for (int c = 0; c < kSide; ++c) {
      // In row 0 the cells at c = 0, 11, 22 and 33 are empty. The offset (r % 6) * 6 + r / 6 takes
      // each value from 0 to 35 once over the 36 rows (row 1 gives 6, row 6 gives 1), so no row,
      // column or 6 by 6 box repeats a symbol.
      row.push_back((r * 7 + c * 5) % 11 == 0 ? ' ' : Symbols[((r % 6) * 6 + r / 6 + c) % 36]);
    }
    rows.push_back(row);
  }
  return rows;
}

Rows EmptyRows(int count) { return Rows(static_cast<std::size_t>(count), std::string(kSide, ' ')); }

std::string Join(const Rows& rows, const std::string& end) {
  std::string text;
  for (const std::string& row : rows) text += row + end;
  return text;
}

// Rows as the staging texts: a space is '\0'; missing rows are empty.
GridTexts TextsOf(Rows rows) {
  GridTexts texts{};
  // Short input grows to 36 rows of 36 cells and longer rows are cut, so a case lists just the
  // rows it fills and the indexing below stays in range.
  rows.resize(kSide);
  for (std::string& row : rows) row.resize(kSide, ' ');
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      const char ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      // Indexes start at 0, whereas the grid's cell numbers start at 1: row 17, column 4 is index
      // 616 here and cell 617 in a MemoryGrid. Letters keep their case, so expected rows must be
      // in capitals.
      texts[static_cast<std::size_t>(r * kSide + c)] = ch == ' ' ? '\0' : ch;
    }
  }
  return texts;
}

std::string Rtrim(std::string s) {
  // For a row of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // row is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string Lower(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A grid whose every cell already holds something, two thirds symbols.
MemoryGrid Prefilled() {
  MemoryGrid grid;
  for (int n = 1; n <= kCellCount; ++n) grid.WriteCellText(n, n % 3 == 0 ? '\0' : Symbols[(n * 5) % 36]);
  return grid;
}

class TempDir : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and the
    // folder's name is known only after the call.
    std::string pattern = (fs::temp_directory_path() / "gridfile-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // ReadOnlyFolderAndFileRefuseTheStore leaves a folder of mode 0555, from which a user other
    // than root can delete nothing. Giving the owner every right back first lets remove_all empty
    // it.
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }
  fs::path dir_;
};

// --- Reading rules: files that load ---

struct GoodCase {
  const char* label;
  std::string bytes;
  Rows rows;  // the grid they give; missing rows are empty
};
// googletest finds this by argument-dependent lookup and prints the label in place of a dump of
// the struct's bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.label; }

std::vector<GoodCase> GoodCases() {
  const Rows rows = SampleRows();
  Rows stripped, lowerDots, longLines, loneCr, first20(rows.begin(), rows.begin() + 20);
  for (const std::string& row : rows) {
    // Rows 8, 19 and 30 end in an empty cell (8 * 7 + 35 * 5 = 231 = 21 * 11), so these are the
    // lines that really get shorter.
    stripped.push_back(Rtrim(row));
    std::string dots = Lower(row);
    std::replace(dots.begin(), dots.end(), ' ', '.');
    lowerDots.push_back(dots);
    // After column 36 nothing is checked, not even bytes refused in a cell.
    longLines.push_back(row + "#;\t\x01\xff" + row);
    // One CR after cell 10 and two after cell 30: were a CR given a column, the cells behind it
    // would shift.
    loneCr.push_back(row.substr(0, 10) + "\r" + row.substr(10, 20) + "\r\r" + row.substr(30));
  }
  Rows moreThan36 = rows;
  for (int i = 0; i < 5; ++i) moreThan36.push_back("%%% not a row %%%");

  Rows cut(rows.begin(), rows.begin() + 10);
  cut.push_back(rows[10].substr(0, 5));
  // Byte 26 comes after five cells of row 10. The "@@@" and the good rows behind it must count for
  // nothing, which leaves ten full rows and those five cells, as in cut.
  const std::string byte26 = Join(Rows(rows.begin(), rows.begin() + 10), "\r\n") + rows[10].substr(0, 5) + "\x1a" +
                             "@@@\r\n" + Join(Rows(rows.begin() + 11, rows.end()), "\r\n");

  // LastLineWithoutEnd keeps 36 * 37 - 1 = 1331 of 1332 bytes, which drops just the last LF. In
  // CrOnlyIsOneLine no LF ends the line, so row 0 fills the 36 columns and the other rows lie past
  // them.
  return {
      {"CrLf", Join(rows, "\r\n"), rows},
      {"Lf", Join(rows, "\n"), rows},
      {"LastLineWithoutEnd", Join(rows, "\n").substr(0, 36 * 37 - 1), rows},
      {"CrCrLf", Join(rows, "\r\r\n"), rows},
      {"LoneCrSkippedWithinALine", Join(loneCr, "\r\n"), rows},
      {"CrOnlyIsOneLine", Join(rows, "\r"), Rows{rows[0]}},
      {"LowerCaseAndDots", Join(lowerDots, "\r\n"), rows},
      {"TrailingSpacesStripped", Join(stripped, "\n"), rows},
      {"MissingLinesAtTheEnd", Join(first20, "\r\n"), first20},
      {"EmptyLines", "\r\n\n" + rows[2] + "\r\n", Rows{"", "", rows[2]}},
      {"LongLines", Join(longLines, "\r\n"), rows},
      {"MoreThan36Lines", Join(moreThan36, "\r\n"), rows},
      {"Byte26EndsTheFile", byte26, cut},
      {"Byte26AtTheStart", "\x1a" + Join(rows, "\r\n"), Rows{}},
      {"EmptyFile", "", Rows{}},
      {"SpacesOnly", Join(EmptyRows(kSide), "\r\n"), Rows{}},
  };
}

class GoodFileTest : public TempDir, public testing::WithParamInterface<GoodCase> {};

TEST_P(GoodFileTest, ReadsTheGridItHolds) {
  const std::string path = Write("grid.sdk", GetParam().bytes);
  GridTexts texts;
  // Shows whether the reader writes the empty cells too: one that it skipped would still hold 'Z'
  // and differ from '\0'.
  texts.fill('Z');
  const LoadResult result = ReadGridFile(path, texts);
  ASSERT_EQ(result.status, LoadStatus::Complete) << result.message;
  EXPECT_TRUE(result.message.empty());
  EXPECT_EQ(texts, TextsOf(GetParam().rows));
}

// Single bytes split every CR LF across two calls, so the reader must keep its place in the line
// between them. The result must match one Feed of the whole text.
TEST_P(GoodFileTest, FeedingByteByByteReadsTheSame) {
  GridTexts whole, pieces;
  GridTextReader wholeReader(whole), pieceReader(pieces);
  const std::string& bytes = GetParam().bytes;
  wholeReader.Feed(bytes.data(), bytes.size());
  wholeReader.Finish();
  // The loop stops as soon as Feed returns false, so it can end before the last byte; Finish is
  // still called once after it, as for the whole text.
  for (std::size_t i = 0; i < bytes.size() && pieceReader.Feed(bytes.data() + i, 1); ++i) {
  }
  pieceReader.Finish();
  EXPECT_FALSE(pieceReader.Invalid());
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(pieces, TextsOf(GetParam().rows));
}

INSTANTIATE_TEST_SUITE_P(Files, GoodFileTest, testing::ValuesIn(GoodCases()),
                         [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.label); });

// --- Reading rules: files refused ---

struct BadCase {
  const char* label;
  std::string bytes;
  int line;
  int column;
  unsigned char byte;
  std::string shown;  // how the message shows the byte
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

std::vector<BadCase> BadCases() {
  const Rows rows = SampleRows();
  const std::string good = Join(rows, "\r\n");
  // Takes the rows by value and returns the changed copy, so calls can be nested to spoil two
  // cells. Line and column count from 1.
  auto put = [](Rows changed, int line, int column, const std::string& byte) {
    changed[static_cast<std::size_t>(line - 1)].replace(static_cast<std::size_t>(column - 1), 1, byte);
    return changed;
  };
  auto withByte = [&](int line, int column, const std::string& byte) {
    return Join(put(rows, line, column, byte), "\r\n");
  };
  return {
      {"NulByte", withByte(3, 5, std::string(1, '\0')), 3, 5, 0x00, "octet 0x00"},
      {"ByteOrderMark", "\xEF\xBB\xBF" + good, 1, 1, 0xEF, "octet 0xEF"},
      {"Tab", withByte(2, 1, "\t"), 2, 1, 0x09, "octet 0x09"},
      {"Latin1Letter", withByte(20, 17, "\xE9"), 20, 17, 0xE9, "octet 0xE9"},
      {"PunctuationInTheLastCell", withByte(36, 36, ";"), 36, 36, ';', "caractère « ; »"},
      {"FirstBadByteIsReported", Join(put(put(rows, 10, 2, "\x01"), 4, 9, "-"), "\r\n"), 4, 9, '-', "caractère « - »"},
      // A skipped CR takes no column: the column is the cell's.
      {"ColumnCountsCellsNotSkippedCr", "AB\rC*" + good, 1, 4, '*', "caractère « * »"},
      {"BadByteBeforeByte26", "01#\x1a", 1, 3, '#', "caractère « # »"},
  };
}

class BadFileTest : public TempDir, public testing::WithParamInterface<BadCase> {};

TEST_P(BadFileTest, IsRefusedNamingLineColumnAndByte) {
  const BadCase& c = GetParam();
  const std::string path = Write("bad.sdk", c.bytes);
  GridTexts texts;
  const LoadResult result = ReadGridFile(path, texts);
  ASSERT_EQ(result.status, LoadStatus::Invalid);
  EXPECT_EQ(result.line, c.line);
  EXPECT_EQ(result.column, c.column);
  EXPECT_EQ(result.byte, c.byte);
  EXPECT_NE(result.message.find("« " + path + " »"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find(c.shown), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("ligne " + std::to_string(c.line) + ", colonne " + std::to_string(c.column)),
            std::string::npos)
      << result.message;
}

TEST_P(BadFileTest, LoadTouchesNoCell) {
  const std::string path = Write("bad.sdk", GetParam().bytes);
  MemoryGrid grid = Prefilled();
  const std::string before = grid.ToText();
  // Recording starts after Prefilled's own writes, so the log holds what Load does. An empty log
  // also rules out writing a cell its old text again, which comparing ToText could not show.
  grid.recording = true;
  EXPECT_EQ(Load(path, grid).status, LoadStatus::Invalid);
  EXPECT_TRUE(grid.log.empty());
  EXPECT_EQ(grid.ToText(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, testing::ValuesIn(BadCases()),
                         [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

// --- Load onto the cells ---

TEST_F(TempDir, LoadWritesTheFilesSymbolsAndLeavesItsEmptyCellsAlone) {
  Rows rows = EmptyRows(kSide);
  rows[0][0] = 'A';
  rows[17][4] = 'z';
  rows[35][35] = '9';
  const std::string path = Write("three.sdk", Join(rows, "\r\n"));
  MemoryGrid grid = Prefilled();
  const MemoryGrid before = grid;
  grid.recording = true;
  ASSERT_EQ(Load(path, grid).status, LoadStatus::Complete);
  // Cell numbers are row * 36 + column + 1: row 17, column 4 gives 617, and row 35, column 35
  // gives 1296. The writes come in cell order, the 'z' as a capital, and the 1293 empty cells
  // cause no action at all.
  const std::vector<MemoryGrid::Action> writes{{MemoryGrid::Action::Write, 1, 'A', 0, 0},
                                               {MemoryGrid::Action::Write, 17 * 36 + 5, 'Z', 0, 0},
                                               {MemoryGrid::Action::Write, 1296, '9', 0, 0}};
  EXPECT_EQ(grid.log, writes);
  // All three held a symbol before (none is a multiple of 3), so clearing them for the file's
  // spaces would show here.
  for (int n : {2, 100, 1295}) EXPECT_EQ(grid.ReadCellText(n), before.ReadCellText(n)) << n;
}

TEST_F(TempDir, MissingFileFailsToOpenAndTouchesNoCell) {
  const std::string path = (dir_ / "absent.sdk").string();
  MemoryGrid grid = Prefilled();
  const std::string before = grid.ToText();
  const LoadResult result = Load(path, grid);
  EXPECT_EQ(result.status, LoadStatus::OpenFailed);
  EXPECT_EQ(result.message, "Impossible d'ouvrir le fichier « " + path + " » : fichier ou dossier introuvable.");
  EXPECT_EQ(grid.ToText(), before);
}

TEST_F(TempDir, FolderOpensButCannotBeRead) {
  // Opening a folder read-only works on Linux and read then fails with EISDIR, so ReadFailed is
  // expected. FolderRefusedBeforeReading has a folder refused at the open under
  // FileKinds::RegularOnly.
  fs::create_directory(dir_ / "grids.sdk");
  const std::string path = (dir_ / "grids.sdk").string();
  MemoryGrid grid = Prefilled();
  const std::string before = grid.ToText();
  const LoadResult result = Load(path, grid);
  EXPECT_EQ(result.status, LoadStatus::ReadFailed);
  EXPECT_EQ(result.message, "Impossible de lire le fichier « " + path + " » : c'est un dossier.");
  EXPECT_EQ(grid.ToText(), before);
}

// --- Bounded reading ---

// Bytes this process has read so far (read(2) and the like), from /proc.
long long BytesRead() {
  // Each line is a key and a number, as in "rchar: 4096". rchar counts what read calls returned,
  // from the cache and from file holes too, so sparse files count in full.
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

struct SizeCase {
  const char* label;
  std::string start;     // the file's first bytes
  long long size;        // the file's size: the rest is a hole, read as zero bytes
  LoadStatus status;
  Rows rows;             // Complete: the grid it gives
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.label; }

std::vector<SizeCase> SizeCases() {
  const Rows rows = SampleRows();
  const long long bound = static_cast<long long>(kMaxGridFileBytes);
  const std::string firstRow = rows[0];
  // In LastLineEndsAtTheBound, 35 rows with LF are 35 * 37 = 1295 bytes and the last row 36 more;
  // with bound - 1332 spaces and one LF that is exactly the bound. ExactlyTheBound has no line
  // end, but the file ends there, so its line counts as finished; with one byte more it is
  // refused.
  return {
      // Zero bytes after column 36 are never looked at, so only the bound stops this.
      {"FourGiBWithoutALineEnd", firstRow, 4LL << 30, LoadStatus::TooLarge, {}},
      {"OneByteOverTheBound", firstRow, bound + 1, LoadStatus::TooLarge, {}},
      {"ExactlyTheBound", firstRow, bound, LoadStatus::Complete, Rows{firstRow}},
      // Content after the 36th line is never read, however much follows.
      {"GridThenFourGiB", Join(rows, "\r\n"), 4LL << 30, LoadStatus::Complete, rows},
      {"LastLineEndsAtTheBound", Join(Rows(rows.begin(), rows.begin() + 35), "\n") + rows[35] +
           std::string(static_cast<std::size_t>(bound) - 36 * 37, ' ') + "\n", 0, LoadStatus::Complete, rows},
  };
}

class SizeTest : public TempDir, public testing::WithParamInterface<SizeCase> {};

// Sparse files made with truncate: the refusal reads no more than the bound
// and one buffer, whatever the size.
TEST_P(SizeTest, ReadsNoMoreThanTheBound) {
  const SizeCase& c = GetParam();
  const std::string path = Write("big.sdk", c.start);
  // A size of 0 means that start is the whole file. Truncating to a larger size adds a hole, so 4
  // GiB takes next to no room on disk.
  if (c.size > 0) {
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.size)), 0) << path;
  }
  GridTexts texts;
  const long long before = BytesRead();
  const LoadResult result = ReadGridFile(path, texts);
  const long long read = BytesRead() - before;
  ASSERT_EQ(result.status, c.status) << result.message;
  // The extra 65536 bytes leave room for one buffer beyond the bound and for the counter's own
  // reading of /proc/self/io.
  EXPECT_LE(read, static_cast<long long>(kMaxGridFileBytes) + (1 << 16));
  if (c.status == LoadStatus::TooLarge) {
    EXPECT_EQ(result.message, "Le fichier « " + path + " » est trop grand pour être une grille : ses 36 lignes ne "
                              "sont pas finies après 1 Mio.");
  } else {
    EXPECT_EQ(texts, TextsOf(c.rows));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SizeTest, testing::ValuesIn(SizeCases()),
                         [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.label); });

TEST_F(TempDir, TooLargeFileTouchesNoCell) {
  const std::string path = Write("big.sdk", SampleRows()[0]);
  // The first row is good, so a load that wrote cells as it read would have changed some before it
  // met the bound.
  ASSERT_EQ(truncate(path.c_str(), 1LL << 32), 0);
  MemoryGrid grid = Prefilled();
  const std::string before = grid.ToText();
  EXPECT_EQ(Load(path, grid).status, LoadStatus::TooLarge);
  EXPECT_EQ(grid.ToText(), before);
}

// --- Kinds of file ---

// Owns a FIFO's writer and closes it when it ends, or after a while should a
// read wait for it meanwhile: the reader then sees the end of the file and
// the test fails instead of hanging.
class Watchdog {
 public:
  // Takes over fd, which the caller must not close. With -1 there is nothing to close and the
  // thread just waits.
  Watchdog(int fd, std::chrono::seconds after)
      : thread_([this, fd, after] {
          std::unique_lock<std::mutex> lock(mutex_);
          // The predicate covers a finish set before this wait begins, when the notification would
          // be lost, as well as spurious wake-ups.
          done_.wait_for(lock, after, [this] { return finished_; });
          if (fd >= 0) close(fd);
        }) {}
  // join returns once the thread has closed fd, so the writer is gone when the object is. The lock
  // is given up before the join, as the thread needs it to wake.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  // Declared last so that the mutex, the condition and the flag exist before the thread that uses
  // them starts: members are built in the order of declaration.
  std::thread thread_;
};

struct KindCase {
  const char* label;
  FileKinds kinds;
  LoadStatus status;
  const char* says;  // refused: part of the message
  // Makes the file in `dir`; returns its name and, for a FIFO, the writer it keeps open.
  std::function<std::string(const fs::path& dir, int& writer)> make;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }

// A FIFO with a writer that sends nothing: a read would wait for it.
std::string SilentFifo(const fs::path& dir, int& writer) {
  const std::string path = (dir / "fifo.sdk").string();
  mkfifo(path.c_str(), 0600);
  writer = open(path.c_str(), O_RDWR | O_CLOEXEC);  // both ends, so the open does not wait
  return path;
}

std::vector<KindCase> KindCases() {
  // The case that reads through a link captures this by value, since its make runs after KindCases
  // has returned.
  const std::string grid = Join(SampleRows(), "\r\n");
  return {
      {"SilentFifoRefusedAtOnce", FileKinds::RegularOnly, LoadStatus::OpenFailed,
       "c'est un tube nommé, pas un fichier ordinaire", SilentFifo},
      {"DeviceRefused", FileKinds::RegularOnly, LoadStatus::OpenFailed,
       "c'est un périphérique, pas un fichier ordinaire", [](const fs::path&, int&) { return std::string("/dev/zero"); }},
      {"SocketRefused", FileKinds::RegularOnly, LoadStatus::OpenFailed, "c'est une socket, pas un fichier ordinaire",
       [](const fs::path& dir, int&) {
         // bind creates the socket's name in the folder and closing the descriptor leaves it
         // there, which is all the case needs.
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string name = (dir / "s.sdk").string();
         std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
         return name;
       }},
      {"FolderRefusedBeforeReading", FileKinds::RegularOnly, LoadStatus::OpenFailed, "c'est un dossier",
       [](const fs::path& dir, int&) {
         fs::create_directory(dir / "f.sdk");
         return (dir / "f.sdk").string();
       }},
      {"LinkToARegularFileRead", FileKinds::RegularOnly, LoadStatus::Complete, "",
       [grid](const fs::path& dir, int&) {
         std::ofstream(dir / "g.sdk", std::ios::binary) << grid;
         fs::create_symlink("g.sdk", dir / "link.sdk");
         return (dir / "link.sdk").string();
       }},
      // Anything readable goes for the command line (a FIFO waits for its
      // writer: AnyWaitsForTheWriterOfAFifo).
      {"AnyReadsADevice", FileKinds::Any, LoadStatus::Complete, "", [](const fs::path&, int&) { return std::string("/dev/null"); }},
  };
}

class KindTest : public TempDir, public testing::WithParamInterface<KindCase> {};

TEST_P(KindTest, ReadsOrRefusesAtOnce) {
  const KindCase& c = GetParam();
  int writer = -1;
  const std::string path = c.make(dir_, writer);
  GridTexts texts;
  LoadResult result;
  {
    // The inner scope ends the watchdog, and with it the writer, before any check can leave the
    // test.
    const Watchdog watchdog(writer, std::chrono::seconds(10));
    result = ReadGridFile(path, texts, c.kinds);
  }
  ASSERT_EQ(result.status, c.status) << result.message;
  if (c.status == LoadStatus::Complete) {
    EXPECT_EQ(texts, TextsOf(c.kinds == FileKinds::RegularOnly ? SampleRows() : Rows{}));
  } else {
    EXPECT_EQ(result.message, "Impossible d'ouvrir le fichier « " + path + " » : " + c.says + ".");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, KindTest, testing::ValuesIn(KindCases()),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.label); });

// A FIFO nobody writes to yet holds no grid: the command line waits for its
// writer, as cat does, and reads what it sends.
TEST_F(TempDir, AnyWaitsForTheWriterOfAFifo) {
  const std::string path = (dir_ / "fifo.sdk").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const std::string grid = Join(SampleRows(), "\r\n");
  // The writer opens without waiting: should the read have ended already
  // (no reader left), it fails at once instead of holding the test.
  std::thread writer([&path, &grid] {
    // Gives the main thread time to start reading and block on the FIFO, which has no writer until
    // the open below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      // The 1368 bytes are fewer than PIPE_BUF (4096 on Linux), so a single write puts them in the
      // empty pipe whole, without waiting for the reader.
      EXPECT_EQ(write(fd, grid.data(), grid.size()), static_cast<ssize_t>(grid.size()));
      close(fd);
    }
  });
  GridTexts texts;
  const auto start = std::chrono::steady_clock::now();
  const LoadResult result = ReadGridFile(path, texts, FileKinds::Any);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Joined before the first ASSERT: leaving the test with the thread still joinable would end the
  // program.
  writer.join();
  ASSERT_EQ(result.status, LoadStatus::Complete) << result.message;
  EXPECT_EQ(texts, TextsOf(SampleRows()));
  // The clock starts a little after the thread does, so the bound is 250 ms rather than the full
  // 300.
  EXPECT_GE(waited, std::chrono::milliseconds(250));
}

// --- The file a save writes ---

struct SameTargetCase {
  const char* label;
  bool same;
  // Makes what the case needs in `dir`; returns the two names compared.
  std::function<std::pair<std::string, std::string>(const fs::path& dir)> make;
};
void PrintTo(const SameTargetCase& c, std::ostream* os) { *os << c.label; }

class SameTargetTest : public TempDir, public testing::WithParamInterface<SameTargetCase> {};

TEST_P(SameTargetTest, ComparesTheFilesNotTheNames) {
  const auto [a, b] = GetParam().make(dir_);
  EXPECT_EQ(SameTarget(a, b), GetParam().same) << a << " / " << b;
  EXPECT_EQ(SameTarget(b, a), GetParam().same) << b << " / " << a;
}

INSTANTIATE_TEST_SUITE_P(
    Names, SameTargetTest,
    testing::Values(
        SameTargetCase{"SameNameNotThereYet", true,
                       [](const fs::path& d) { return std::pair((d / "a.sdk").string(), (d / "a.sdk").string()); }},
        SameTargetCase{"OtherNames", false,
                       [](const fs::path& d) { return std::pair((d / "a.sdk").string(), (d / "b.sdk").string()); }},
        SameTargetCase{"ThroughDotsAndFolders", true,
                       [](const fs::path& d) {
                         fs::create_directory(d / "sub");
                         return std::pair((d / "a.sdk").string(), (d / "sub/.././a.sdk").string());
                       }},
        // A folder that is a link: ".." is taken from where it leads.
        SameTargetCase{"ThroughALinkedFolder", true,
                       [](const fs::path& d) {
                         // link leads to far/near, whose parent is far, so link/../a.sdk is
                         // far/a.sdk. Cancelling "link/.." in the text would give an a.sdk beside
                         // far instead, and the wrong answer.
                         fs::create_directories(d / "far/near");
                         fs::create_directory_symlink("far/near", d / "link");
                         return std::pair((d / "far/a.sdk").string(), (d / "link/../a.sdk").string());
                       }},
        SameTargetCase{"LinkToAFileNotThereYet", true,
                       [](const fs::path& d) {
                         fs::create_symlink("b.sdk", d / "c.sdk");
                         return std::pair((d / "b.sdk").string(), (d / "c.sdk").string());
                       }},
        SameTargetCase{"LinkToAnExistingFile", true,
                       [](const fs::path& d) {
                         std::ofstream(d / "b.sdk") << "x";
                         fs::create_symlink(d / "b.sdk", d / "c.sdk");
                         return std::pair((d / "b.sdk").string(), (d / "c.sdk").string());
                       }},
        SameTargetCase{"SecondNameOfAFile", true,
                       [](const fs::path& d) {
                         // Two directory entries for one inode: neither is a link to the other, so
                         // comparing resolved paths would not show that they are one file.
                         std::ofstream(d / "b.sdk") << "x";
                         fs::create_hard_link(d / "b.sdk", d / "h.sdk");
                         return std::pair((d / "b.sdk").string(), (d / "h.sdk").string());
                       }},
        SameTargetCase{"OnlyOneThere", false,
                       [](const fs::path& d) {
                         std::ofstream(d / "b.sdk") << "x";
                         return std::pair((d / "b.sdk").string(), (d / "a.sdk").string());
                       }},
        // A device takes each write in turn: nothing is replaced.
        SameTargetCase{"ADeviceTwice", false, [](const fs::path&) { return std::pair(std::string("/dev/null"), std::string("/dev/null")); }}),
    [](const testing::TestParamInfo<SameTargetCase>& info) { return std::string(info.param.label); });

// --- Store ---

MemoryGrid GridOf(const Rows& rows) { return MemoryGrid::FromText(Join(rows, "\n")); }

TEST_F(TempDir, StoresExactly36LinesOf36BytesWithCrLf) {
  const Rows rows = SampleRows();
  const std::string path = (dir_ / "out.sdk").string();
  ASSERT_EQ(Store(path, GridOf(rows)).status, StoreStatus::Complete);
  const std::string bytes = ReadAll(path);
  EXPECT_EQ(bytes.size(), 1368u);
  EXPECT_EQ(bytes, Join(rows, "\r\n"));

  ASSERT_EQ(Store(path, MemoryGrid()).status, StoreStatus::Complete);
  EXPECT_EQ(ReadAll(path), Join(EmptyRows(kSide), "\r\n"));
  // A single name after two stores shows that no temporary file is left either.
  EXPECT_EQ(Entries(), std::set<std::string>{"out.sdk"});
}

TEST_F(TempDir, StoreThenLoadGivesEveryCellItsTextBack) {
  const MemoryGrid original = GridOf(SampleRows());
  const std::string path = (dir_ / "round.sdk").string();
  ASSERT_EQ(Store(path, original).status, StoreStatus::Complete);
  // Starts empty because Load leaves alone the cells that are empty in the file; on a filled grid
  // old symbols would remain there.
  MemoryGrid cleared;
  ASSERT_EQ(Load(path, cleared).status, LoadStatus::Complete);
  EXPECT_EQ(cleared.ToText(), original.ToText());
}

TEST_F(TempDir, StoreReplacesAnExistingFileWhole) {
  // 5000 bytes is longer than the 1368 of a grid, so a store that wrote over the start without
  // cutting the file would leave some of the x's behind.
  const std::string path = Write("old.sdk", std::string(5000, 'x'));
  ASSERT_EQ(Store(path, GridOf(SampleRows())).status, StoreStatus::Complete);
  EXPECT_EQ(ReadAll(path), Join(SampleRows(), "\r\n"));
  EXPECT_EQ(Entries(), std::set<std::string>{"old.sdk"});
}

TEST_F(TempDir, NewFileTakesTheUmaskAndAReplacedFileKeepsItsMode) {
  // The umask belongs to the whole process, so it is put back before the first ASSERT can leave
  // the test.
  const mode_t saved = umask(027);
  const std::string fresh = (dir_ / "new.sdk").string();
  const StoreResult created = Store(fresh, MemoryGrid());
  umask(saved);
  ASSERT_EQ(created.status, StoreStatus::Complete);
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  // 0666 less the umask 027 is 0640; the mask 07777 drops the file type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const std::string kept = Write("kept.sdk", "old");
  // Under the usual umask of 022 a new file would get 0644, so finding 0604 after the store shows
  // that the old file's mode was carried over.
  ASSERT_EQ(chmod(kept.c_str(), 0604), 0);
  ASSERT_EQ(Store(kept, MemoryGrid()).status, StoreStatus::Complete);
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(TempDir, StoreThroughALinkReplacesTheFileItLeadsTo) {
  fs::create_directory(dir_ / "real");
  const std::string real = Write("real/grid.sdk", "old");
  fs::create_symlink("real/grid.sdk", dir_ / "link.sdk");
  ASSERT_EQ(Store((dir_ / "link.sdk").string(), GridOf(SampleRows())).status, StoreStatus::Complete);
  // The link must survive: replacing the name given would leave a plain file here and the old text
  // in real/grid.sdk.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.sdk"));
  EXPECT_EQ(ReadAll(real), Join(SampleRows(), "\r\n"));
}

// Targets where no file can be created, for root as well.
TEST_F(TempDir, UncreatableTargetsFailWithNothingWritten) {
  const std::string file = Write("plain.txt", "keep me");
  fs::create_directory(dir_ / "folder.sdk");
  const std::set<std::string> before = Entries();
  // (A device such as /dev/null is written directly: see store_cases_test.cpp.)
  const std::vector<std::string> targets{(dir_ / "no-such-folder" / "g.sdk").string(), file + "/g.sdk",
                                         (dir_ / "folder.sdk").string(), (dir_ / "folder.sdk/").string(),
                                         (dir_ / "new-folder/").string()};
  // In turn: a name in a missing folder, a plain file used as a folder, a folder without and with
  // a trailing slash, and a missing name with a slash. None of these depends on permissions.
  for (const std::string& target : targets) {
    const StoreResult result = Store(target, GridOf(SampleRows()));
    EXPECT_EQ(result.status, StoreStatus::CreateFailed) << target;
    EXPECT_EQ(result.message.rfind("Impossible de créer le fichier « " + target + " » : ", 0), 0u)
        << result.message;
  }
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(ReadAll(file), "keep me");
  EXPECT_TRUE(fs::is_empty(dir_ / "folder.sdk"));
}

TEST_F(TempDir, ReadOnlyFolderAndFileRefuseTheStore) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes through any permission";
  const std::string file = Write("locked.sdk", "keep me");
  // The folder is still writable, so a rename over the file would succeed; the store has to refuse
  // because of the file's own mode.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  StoreResult result = Store(file, MemoryGrid());
  EXPECT_EQ(result.status, StoreStatus::CreateFailed);
  EXPECT_EQ(ReadAll(file), "keep me");

  fs::create_directory(dir_ / "ro");
  // Here it is the folder that refuses, as no new name can be made in it.
  ASSERT_EQ(chmod((dir_ / "ro").c_str(), 0555), 0);
  const std::string inside = (dir_ / "ro" / "g.sdk").string();
  result = Store(inside, MemoryGrid());
  EXPECT_EQ(result.status, StoreStatus::CreateFailed);
  EXPECT_EQ(result.message, "Impossible de créer le fichier « " + inside + " » : permission refusée.");
}

// A write that fails after part of the grid is out: the file size limit lets
// the first bytes through and refuses the rest with EFBIG. Run in a child so
// that the limit stays there.
TEST_F(TempDir, StoreFailingMidwayLeavesTheOldFileIntact) {
  // As long as a stored grid, so the size could not tell old from new; the content has to.
  const std::string old = Join(EmptyRows(kSide), "\r\n").replace(0, 3, "ABC");
  const std::string path = Write("grid.sdk", old);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Passing the limit raises SIGXFSZ, which by default kills the process; with the signal
    // ignored, the write fails with EFBIG instead.
    signal(SIGXFSZ, SIG_IGN);
    // 700 lies within the 1368 bytes of a grid, so part of it can be written before the failure.
    const rlimit limit{700, 700};
    setrlimit(RLIMIT_FSIZE, &limit);
    const StoreResult result = Store(path, GridOf(SampleRows()));
    const bool ok = result.status == StoreStatus::WriteFailed &&
                    result.message == "Impossible d'écrire le fichier « " + path + " » : fichier trop grand.";
    // Leaves without returning to googletest, which would otherwise run TearDown and the remaining
    // tests in the child too.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the store did not report the failed write";
  EXPECT_EQ(ReadAll(path), old);
  // What was written before the limit must not remain under another name.
  EXPECT_EQ(Entries(), std::set<std::string>{"grid.sdk"});
}

}  // namespace
