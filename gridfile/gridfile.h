// Grid files (".sdk"): 36 lines of 36 bytes, each a symbol or a space for an
// empty cell, every line ended by CR LF; 1368 bytes as written.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "geometry.h"
#include "grid_access.h"

namespace mosalix::gridfile {

// The 1296 cell texts of a file, [n - 1] for cell n: a symbol, or '\0' when empty.
using GridTexts = Cells;

// No grid file comes near this size (a written one is 1368 bytes): a file
// whose 36 lines have not ended within it is refused without reading further.
inline constexpr std::size_t kMaxGridFileBytes = std::size_t{1} << 20;

enum class LoadStatus { Complete, OpenFailed, ReadFailed, Invalid, TooLarge };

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
  // Lines ended so far (36 once the grid is read), and the bytes taken from
  // the start: once Done() after 36 lines, what follows the grid starts there.
  int Lines() const { return line_; }
  std::size_t Taken() const { return taken_; }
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
  std::size_t taken_ = 0;
  int invalidLine_ = 0;
  int invalidColumn_ = 0;
  unsigned char invalidByte_ = 0;
};

// The result of checking bytes named `name` with a finished reader: Complete,
// or Invalid with its line, column, byte and French message.
LoadResult ReaderResult(const GridTextReader& reader, const std::string& name);
// What an invalid reader found, as ReaderResult's message says it without the
// file: "caractère « x » interdit à la ligne 3, colonne 5".
std::string InvalidText(const GridTextReader& reader);
// The message of a file whose 36 lines had not ended within kMaxGridFileBytes.
std::string TooLargeMessage(const std::string& path);

// What ReadGridFile agrees to read. Any: whatever can be opened for reading,
// pipes and devices included (the command line reads `<(…)`); a named FIFO
// is read as cat reads it, once a program opens it for writing (until then
// the call waits). RegularOnly: regular files only, anything else refused
// before it is opened, so that a pipe or a device never holds the caller.
enum class FileKinds { Any, RegularOnly };

// Reads and checks the file into `texts` without touching any cell, reading
// no more than kMaxGridFileBytes (+1 to see that more follows).
// On failure `texts` is unspecified. OpenFailed: the file could not be opened,
// or is of a kind `kinds` refuses; ReadFailed: a read failed (a folder given
// as the file, a device error); Invalid: a byte the reading rules refuse, with
// its line, column and byte; TooLarge: the 36 lines had not ended within
// kMaxGridFileBytes.
LoadResult ReadGridFile(const std::string& path, GridTexts& texts, FileKinds kinds = FileKinds::Any);

// Reads the first bytes of the file `path` as ReadGridFile reads it (the same
// kinds, opening and messages) into `bytes`: at most `limit` of them, and
// `more` set when the file goes on past them. Complete, OpenFailed or
// ReadFailed; `bytes` is unspecified on failure.
LoadResult ReadFileBytes(const std::string& path, std::size_t limit, std::string& bytes, bool& more,
                         FileKinds kinds = FileKinds::Any);

// Writes every symbol of `texts` into its cell; an empty cell of the file
// leaves its cell unchanged.
void FillCells(const GridTexts& texts, CellTexts& cells);

// ReadGridFile, then FillCells when the file is valid; on failure no cell is touched.
LoadResult Load(const std::string& path, CellTexts& cells);

// How Store makes its temporary file; the defaults are what the program uses.
struct StoreOptions {
  // Write into an unnamed file (O_TMPFILE) that is named only once complete,
  // where the file system allows it; false: always a named hidden file.
  bool unnamedTemporary = true;
  // Called once the new content is written and flushed to the temporary
  // file, before that file gets a name; tests stop a save there.
  std::function<void()> beforeNaming;
};

// Writes the cells as a grid file under `path`, as a create-or-replace of the
// file that the name leads to.
// - The common case, a regular file or a new one: the grid goes into a
//   temporary file in the target's folder, flushed to disk, then renamed over
//   the target; a replaced file keeps its mode, owner and group, a new one gets
//   0666 less the umask. On failure the old file is left exactly as it was and
//   no temporary file remains.
// - Links are followed to the file they lead to, which is created when it does
//   not exist yet (relative links resolved from the link's folder); the links
//   stay links. A link of /proc (/dev/stdout) names an open file rather than a
//   place: that file is written through the link, in place.
// - A character device is written directly; a FIFO too, when a program reads
//   it, and is refused at once when none does. Folders, sockets and block
//   devices are refused.
// - A regular file that the replacement could not leave as it was (another
//   user's or another group's, with more than one name, in a folder that we
//   may not write or a sticky one) is written in place under its own
//   permissions: overwritten from the start, cut to the grid's size, flushed.
// CreateFailed: nothing was written (missing or read-only folder, a target
// that is a folder or a file we may not write, a FIFO nobody reads, a loop of
// links). WriteFailed: writing, flushing or naming failed; the message says
// that the file may be incomplete when a write in place failed part-way.
StoreResult Store(const std::string& path, const CellTexts& cells, const StoreOptions& options = {});

// Writes `bytes` under `path` as Store writes a grid's: the same rules, the
// same safety and messages, for the other files the programs write (a PDF).
StoreResult StoreBytes(const std::string& path, const std::string& bytes, const StoreOptions& options = {});

// What can be known of a Store to `path` before anything is written, so that
// a long task refuses at its start what would fail at its end: a missing
// folder or one that takes no new file (read-only, /proc), a target that is a
// folder or of a kind Store refuses, a file we may not write, the kernel's
// full device (/dev/full). Nothing is left made or changed (the probe's new
// file is unnamed where the file system allows, else removed at once). Complete when the Store may succeed; a full disk or a
// change meanwhile can still make it fail.
StoreResult CheckStore(const std::string& path);

// The grid file's text of the cells: 36 lines of 36 bytes, a space for an
// empty cell, each line followed by `lineEnd`.
std::string GridFileText(const CellTexts& cells, std::string_view lineEnd = "\r\n");

// The path under which the save command writes, the rule acting on the
// file's name (what follows the last '/') and leaving the folders in front
// as they are: a name ending in ".sdk" in any case stays; a last-four-
// characters extension ".xyz" is replaced by ".sdk" (so "a.b.c" gives
// "a.sdk"); any other name gains ".sdk".
std::string FileNameRule(const std::string& path);

// Whether a Store to `b` would replace what a Store to `a` wrote: both names
// lead to the same file (device and inode) when they lead to one already,
// else to the same place once the links at their ends are followed, as Store
// follows them, and their folders resolved. Names of which only one leads to
// a file lead to different files; a device or a FIFO, which takes each write
// in turn, is never replaced.
bool SameTarget(const std::string& a, const std::string& b);

// The file a Store to `path` would replace, as a text that two names share
// exactly when SameTarget holds for them, so that many names are compared at
// once: "file DEV INO" for one that leads to a file, "place PATH" (links
// followed, folder resolved) for a new one, "name PATH" when that cannot be
// told; empty for a device or a FIFO, which nothing replaces.
std::string TargetKey(const std::string& path);

// The French wording of a system error number (errno), as messages give the
// reason of a failure; "erreur du système n° N" for one without a wording.
std::string SystemReason(int error);

// A file name as messages show it: valid UTF-8 text stays as it is; control
// characters (C0, DEL, C1), the line and paragraph separators, the marks that
// reorder text (bidirectional controls) and every byte that is not part of
// valid UTF-8 are shown as \xNN, one per byte, so that a name can neither
// drive a terminal nor break or reorder a line. What it returns is valid
// UTF-8 and comes back unchanged from a second pass.
std::string ShownName(std::string_view name);

}  // namespace mosalix::gridfile
