// Fuzz entry of the grid-file loader. Every input goes through
// - an independent model of the reading rules, written as plainly as possible;
// - GridTextReader fed the whole input at once, then in small pieces;
// - Load from a real file onto a grid already holding cells;
// and the four must agree. A rejected file must leave every cell as it was,
// and after a load every cell must be empty or hold a symbol.
// The input is also taken as a file name for ShownName, whose result must be
// valid UTF-8 without a control character and come back unchanged from a
// second pass.
// Built with libFuzzer by fuzz/run.sh; fuzz/corpus_main.cpp feeds it the seed
// files in an ordinary test.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gridfile.h"
#include "memory_grid.h"
#include "symbols.h"

using namespace mosalix;
using namespace mosalix::gridfile;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "load_fuzzer: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

struct Expected {
  bool invalid = false;
  int line = 0;
  int column = 0;
  unsigned char byte = 0;
  GridTexts texts{};
};

// The reading rules restated over the whole input: byte 26 cuts the file;
// every CR goes (before an LF it belongs to the line end, elsewhere it is
// skipped); LF splits the lines; missing lines are empty.
Expected Model(const char* data, std::size_t size) {
  std::string s(data, size);
  const std::size_t eof = s.find('\x1a');
  if (eof != std::string::npos) s.resize(eof);
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  Expected e;
  std::size_t pos = 0;
  for (int r = 0; r < kSide; ++r) {
    std::string line;
    if (pos <= s.size()) {
      const std::size_t lf = s.find('\n', pos);
      line = s.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
      pos = lf == std::string::npos ? s.size() + 1 : lf + 1;
    }
    for (std::size_t c = 0; c < line.size() && c < static_cast<std::size_t>(kSide); ++c) {
      const unsigned char b = static_cast<unsigned char>(line[c]);
      char cell;
      if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z')) {
        cell = static_cast<char>(b);
      } else if (b >= 'a' && b <= 'z') {
        cell = static_cast<char>(b - 32);
      } else if (b == ' ' || b == '.') {
        cell = '\0';
      } else {
        e.invalid = true;
        e.line = r + 1;
        e.column = static_cast<int>(c) + 1;
        e.byte = b;
        return e;
      }
      e.texts[static_cast<std::size_t>(r * kSide) + c] = cell;
    }
  }
  return e;
}

void CheckReader(const GridTextReader& reader, const GridTexts& texts, const Expected& e, const char* how) {
  if (reader.Invalid() != e.invalid) Fail(how);
  if (e.invalid) {
    Check(reader.InvalidLine() == e.line && reader.InvalidColumn() == e.column && reader.InvalidByte() == e.byte,
          "reader and model differ on the offending byte");
  } else {
    Check(texts == e.texts, "reader and model differ on the cells");
  }
}

// A grid with cells already set, a third of them empty.
MemoryGrid Prefilled() {
  MemoryGrid grid;
  for (int n = 1; n <= kCellCount; ++n) grid.WriteCellText(n, n % 3 == 0 ? '\0' : Symbols[n % 36]);
  return grid;
}

// The input as a file that can be opened by name.
int InputFile(const char* data, std::size_t size) {
  int fd = memfd_create("grid", 0);
  if (fd < 0) {
    std::FILE* f = std::tmpfile();
    Check(f != nullptr, "no temporary file");
    fd = dup(fileno(f));
    std::fclose(f);
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = write(fd, data + done, size - done);
    Check(put > 0, "cannot write the input file");
    done += static_cast<std::size_t>(put);
  }
  return fd;
}

// Whether `s` is well-formed UTF-8 free of C0 and C1 controls and DEL.
bool PlainUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) return false;
      ++i;
      continue;
    }
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (length == 0 || b > 0xF4 || i + length > s.size()) return false;
    std::uint32_t code = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x80 && code <= 0x9F) return false;
    i += length;
  }
  return true;
}

void CheckShownName(const char* data, std::size_t size) {
  const std::string shown = ShownName(std::string_view(data, size));
  Check(PlainUtf8(shown), "a shown name is not plain UTF-8");
  Check(ShownName(shown) == shown, "a shown name changes on a second pass");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const Expected e = Model(bytes, size);
  CheckShownName(bytes, size);

  GridTexts whole;
  GridTextReader wholeReader(whole);
  wholeReader.Feed(bytes, size);
  wholeReader.Finish();
  CheckReader(wholeReader, whole, e, "whole-input reader and model differ on validity");

  // Piece sizes 1..7 chosen by the input's first byte: every line end, CR and
  // byte 26 falls on a piece boundary in some input.
  GridTexts pieces;
  GridTextReader pieceReader(pieces);
  const std::size_t piece = 1 + (size > 0 ? data[0] % 7 : 0);
  for (std::size_t at = 0; at < size && pieceReader.Feed(bytes + at, std::min(piece, size - at)); at += piece) {
  }
  pieceReader.Finish();
  CheckReader(pieceReader, pieces, e, "piecewise reader and model differ on validity");

  const int fd = InputFile(bytes, size);
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  MemoryGrid grid = Prefilled();
  const MemoryGrid before = grid;
  const LoadResult result = Load(path, grid);
  close(fd);
  Check(result.status == (e.invalid ? LoadStatus::Invalid : LoadStatus::Complete), "Load and model differ on status");
  for (int n = 1; n <= kCellCount; ++n) {
    const char cell = grid.ReadCellText(n);
    Check(cell == '\0' || IsSymbol(cell), "a loaded cell holds neither nothing nor a symbol");
    const char fromFile = e.texts[static_cast<std::size_t>(n - 1)];
    const char want = !e.invalid && fromFile != '\0' ? fromFile : before.ReadCellText(n);
    Check(cell == want, e.invalid ? "a rejected file changed a cell" : "a loaded cell is not the file's");
  }
  if (e.invalid) {
    Check(result.line == e.line && result.column == e.column && result.byte == e.byte, "Load reports another byte");
    Check(result.message.find(path) != std::string::npos, "the message does not name the file");
    Check(result.message.find("ligne " + std::to_string(e.line)) != std::string::npos, "the message lacks the line");
  } else {
    Check(result.message.empty(), "a complete load carries a message");
  }
  return 0;
}
