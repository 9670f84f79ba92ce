// Grid files (".sdk"): 36 lines of 36 bytes, each a symbol or a space for an
// empty cell, every line ended by CR LF; 1368 bytes as written.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "geometry.h"
#include "grid_access.h"

namespace mosalix::gridfile {

// The 1296 cell texts of a file, [n - 1] for cell n: a symbol, or '\0' when empty.
using GridTexts = std::array<char, kCellCount>;

enum class LoadStatus { Complete, OpenFailed, ReadFailed, Invalid };

struct LoadResult {
  LoadStatus status = LoadStatus::Complete;
  std::string message;  // French, names the file and the reason; empty when Complete
  int line = 0;         // Invalid: line of the offending byte, from 1
  int column = 0;       // Invalid: its column, from 1
  unsigned char byte = 0;  // Invalid: the offending byte
};

enum class StoreStatus { Complete, CreateFailed, WriteFailed };

struct StoreResult {
  StoreStatus status = StoreStatus::Complete;
  std::string message;  // French, names the file and the system's reason; empty when Complete
};

// Reading rules of a grid file, applied to its bytes as they come, in pieces
// of any size:
// - LF, or CR immediately followed by LF, ends a line; any other CR is skipped
//   and counts for nothing;
// - byte 26 ends its line and the file: what follows it is taken as absent;
// - of each of the first 36 lines, the first 36 content bytes are the row's
//   cells: a symbol is a cell, a space or '.' an empty cell, a-z its capital;
//   any other byte there makes the file invalid;
// - shorter lines and missing lines are empty cells; the bytes after the 36th
//   of a line and every line after the 36th are never looked at.
// Holds nothing but the texts and a few counters, whatever the input's size.
class GridTextReader {
 public:
  // Empties `texts`, which then receives the cells as they are read.
  explicit GridTextReader(GridTexts& texts);
  // Takes the next bytes of the file. Returns false once the reader needs no
  // more: 36 lines read, byte 26 met, or an invalid byte found.
  bool Feed(const char* data, std::size_t size);
  // The end of the file: the line being read is complete.
  void Finish() { done_ = true; }

  bool Done() const { return done_; }
  bool Invalid() const { return invalidLine_ != 0; }
  int InvalidLine() const { return invalidLine_; }      // from 1, 0 when valid
  int InvalidColumn() const { return invalidColumn_; }  // from 1
  unsigned char InvalidByte() const { return invalidByte_; }

 private:
  void EndLine();

  GridTexts& texts_;
  int line_ = 0;           // lines ended so far, 0..36
  int column_ = 0;         // content bytes of the current line taken, 0..36
  bool pendingCr_ = false; // the last byte was a CR: a line end if LF follows
  bool done_ = false;
  int invalidLine_ = 0;
  int invalidColumn_ = 0;
  unsigned char invalidByte_ = 0;
};

// The result of checking bytes named `name` with a finished reader: Complete,
// or Invalid with its line, column, byte and French message.
LoadResult ReaderResult(const GridTextReader& reader, const std::string& name);

// Reads and checks the whole file into `texts` without touching any cell.
// On failure `texts` is unspecified. OpenFailed: the file could not be opened;
// ReadFailed: a read failed (a folder given as the file, a device error);
// Invalid: a byte the reading rules refuse, with its line, column and byte.
LoadResult ReadGridFile(const std::string& path, GridTexts& texts);

// Writes every symbol of `texts` into its cell; an empty cell of the file
// leaves its cell unchanged.
void FillCells(const GridTexts& texts, CellTexts& cells);

// ReadGridFile, then FillCells when the file is valid; on failure no cell is touched.
LoadResult Load(const std::string& path, CellTexts& cells);

// Writes the cells as a grid file: into a temporary file beside `path`,
// flushed to disk, then renamed over it. On failure a file already at `path`
// is left exactly as it was and no temporary file remains.
// CreateFailed: nothing could be created (missing or read-only folder, a
// target that is a folder, a device or a file we may not write).
// WriteFailed: writing, flushing or the final rename failed.
// A link at `path` stays and the file it leads to is replaced; a replaced file
// keeps its mode, a new one gets 0666 less the umask.
StoreResult Store(const std::string& path, const CellTexts& cells);

// The grid file's text of the cells: 36 lines of 36 bytes, a space for an
// empty cell, each line followed by `lineEnd`.
std::string GridFileText(const CellTexts& cells, std::string_view lineEnd = "\r\n");

// The name under which the save command writes: a name ending in ".sdk" in
// any case stays; a last-four-characters extension ".xyz" is replaced by
// ".sdk"; any other name gains ".sdk".
std::string FileNameRule(const std::string& name);

}  // namespace mosalix::gridfile
