#include "gridfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_messages.h"
#include "symbols.h"

namespace mosalix::gridfile {

namespace {

using messages::Quoted;

// A byte as the user can recognise it: itself when printable, else in hex.
std::string ByteText(unsigned char byte) {
  if (byte > 0x20 && byte < 0x7F) return "caractère « " + std::string(1, static_cast<char>(byte)) + " »";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
  return std::string("octet ") + hex;
}

// The refusal of a file that is not a regular one, for a caller that reads
// regular files only.
LoadResult NotRegular(const std::string& path, mode_t mode) {
  return {LoadStatus::OpenFailed, messages::Open(path, messages::KindText(mode))};
}

}  // namespace

GridTextReader::GridTextReader(GridTexts& texts) : texts_(texts) { texts_.fill('\0'); }

void GridTextReader::EndLine() {
  ++line_;
  column_ = 0;
  pendingCr_ = false;
  if (line_ == kSide) done_ = true;
}

bool GridTextReader::Feed(const char* data, std::size_t size) {
  const char* p = data;
  const char* const end = data + size;
  while (p < end && !done_) {
    if (column_ == kSide) {
      // Past the row's cells only a line end or byte 26 matters, and a CR
      // changes nothing: skip ahead to the next LF.
      pendingCr_ = false;
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* stop = lf ? lf : end;
      if (std::memchr(p, 26, static_cast<std::size_t>(stop - p))) {
        done_ = true;
        break;
      }
      if (!lf) break;
      p = lf + 1;
      EndLine();
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(*p++);
    if (pendingCr_) {
      pendingCr_ = false;
      if (byte == '\n') {
        EndLine();
        continue;
      }
      // The CR before this byte was a lone one: skipped.
    }
    if (byte == '\r') {
      pendingCr_ = true;
      continue;
    }
    if (byte == '\n') {
      EndLine();
      continue;
    }
    if (byte == 26) {
      done_ = true;
      break;
    }
    char cell;
    if (IsSymbol(static_cast<char>(byte))) {
      cell = static_cast<char>(byte);
    } else if (byte >= 'a' && byte <= 'z') {
      cell = static_cast<char>(byte - 'a' + 'A');
    } else if (byte == ' ' || byte == '.') {
      cell = '\0';
    } else {
      invalidLine_ = line_ + 1;
      invalidColumn_ = column_ + 1;
      invalidByte_ = byte;
      done_ = true;
      break;
    }
    texts_[static_cast<std::size_t>(CellAt(line_, column_))] = cell;
    ++column_;
  }
  taken_ += static_cast<std::size_t>(p - data);
  return !done_;
}

std::string InvalidText(const GridTextReader& reader) {
  return ByteText(reader.InvalidByte()) + " interdit à la ligne " + std::to_string(reader.InvalidLine()) +
         ", colonne " + std::to_string(reader.InvalidColumn());
}

std::string TooLargeMessage(const std::string& path) {
  return "Le fichier " + Quoted(path) + " est trop grand pour être une grille : ses 36 lignes " +
         "ne sont pas finies après " + std::to_string(kMaxGridFileBytes >> 20) + " Mio.";
}

LoadResult ReaderResult(const GridTextReader& reader, const std::string& name) {
  LoadResult result;
  if (!reader.Invalid()) return result;
  result.status = LoadStatus::Invalid;
  result.line = reader.InvalidLine();
  result.column = reader.InvalidColumn();
  result.byte = reader.InvalidByte();
  result.message = "Le fichier " + Quoted(name) + " n'est pas une grille valide : " + InvalidText(reader) + ".";
  return result;
}

namespace {

// Opens `path` as `kinds` allows and hands its bytes to `take` in pieces,
// at most `limit` in all, until `take` returns false or the file ends;
// `more`: the file went on past `limit`.
LoadResult ReadPieces(const std::string& path, FileKinds kinds, std::size_t limit,
                      const std::function<bool(const char*, std::size_t)>& take, bool& more) {
  more = false;
  if (kinds == FileKinds::RegularOnly) {
    // Looked at before the open: opening a device can already act on it.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return NotRegular(path, st.st_mode);
  }
  // Any: the open of a named FIFO waits for its writer, as cat's does, and
  // only then is there anything to read (a FIFO opened without waiting reads
  // as empty until a writer comes, which is no grid at all). RegularOnly:
  // not waiting, so that a FIFO put in place of the file since the check is
  // refused at once instead of holding the caller.
  const int noWait = kinds == FileKinds::RegularOnly ? O_NONBLOCK : 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | noWait);
  if (fd < 0) {
    return {LoadStatus::OpenFailed, messages::Open(path, SystemReason(errno))};
  }
  if (kinds == FileKinds::RegularOnly) {
    // The name may have been given to something else since the check.
    struct stat st {};
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
      close(fd);
      return NotRegular(path, st.st_mode);
    }
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

  // The buffer is all the memory a read takes, whatever the file's size. At
  // most `limit` bytes go to `take`; one byte more tells that the file goes on.
  char buffer[1 << 16];
  std::size_t total = 0;
  for (;;) {
    const std::size_t want = std::min(sizeof buffer, limit + 1 - total);
    const ssize_t got = read(fd, buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      return {LoadStatus::ReadFailed, messages::Read(path, SystemReason(error))};
    }
    if (got == 0) break;
    const bool wanted = take(buffer, std::min(static_cast<std::size_t>(got), limit - total));
    total += static_cast<std::size_t>(got);
    if (total > limit) {
      more = true;
      break;
    }
    if (!wanted) break;
  }
  close(fd);
  return {};
}

}  // namespace

LoadResult ReadGridFile(const std::string& path, GridTexts& texts, FileKinds kinds) {
  GridTextReader reader(texts);
  bool more = false;
  LoadResult result = ReadPieces(
      path, kinds, kMaxGridFileBytes, [&](const char* data, std::size_t size) { return reader.Feed(data, size); },
      more);
  if (result.status != LoadStatus::Complete) return result;
  if (!reader.Done()) {
    if (more) {
      result.status = LoadStatus::TooLarge;
      result.message = TooLargeMessage(path);
      return result;
    }
    reader.Finish();
  }
  return ReaderResult(reader, path);
}

LoadResult ReadFileBytes(const std::string& path, std::size_t limit, std::string& bytes, bool& more,
                         FileKinds kinds) {
  bytes.clear();
  return ReadPieces(
      path, kinds, limit,
      [&](const char* data, std::size_t size) {
        bytes.append(data, size);
        return true;
      },
      more);
}

void FillCells(const GridTexts& texts, CellTexts& cells) {
  for (int n = 1; n <= kCellCount; ++n) {
    const char ch = texts[static_cast<std::size_t>(n - 1)];
    if (ch != '\0') cells.WriteCellText(n, ch);
  }
}

LoadResult Load(const std::string& path, CellTexts& cells) {
  GridTexts texts;
  LoadResult result = ReadGridFile(path, texts);
  if (result.status == LoadStatus::Complete) FillCells(texts, cells);
  return result;
}

std::string GridFileText(const CellTexts& cells, std::string_view lineEnd) {
  std::string text;
  text.reserve(static_cast<std::size_t>(kSide) * (kSide + lineEnd.size()));
  for (int n = 1; n <= kCellCount; ++n) {
    const char ch = cells.ReadCellText(n);
    text.push_back(ch == '\0' ? ' ' : ch);
    if (n % kSide == 0) text.append(lineEnd);
  }
  return text;
}

std::string FileNameRule(const std::string& path) {
  // The rule acts on the file's own name, after the last '/': the folders in
  // front, dots and all, stay as they are.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  // The last four characters of the name, counted as UTF-8 characters: a
  // byte of the form 10xxxxxx continues the character before it.
  std::size_t start = name.size();
  for (int chars = 0; chars < 4 && start > 0; ++chars) {
    do {
      --start;
    } while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80);
  }
  const std::string last = name.substr(start);
  std::string upper = last;
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  if (upper == ".SDK") return path;
  if (!last.empty() && last[0] == '.') return folder + name.substr(0, start) + ".sdk";
  return path + ".sdk";
}

}  // namespace mosalix::gridfile
