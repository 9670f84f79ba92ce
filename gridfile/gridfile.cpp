#include "gridfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "symbols.h"

namespace mosalix::gridfile {

namespace {

// The reason behind a failed file operation, in French for the usual cases;
// the system's own words otherwise.
std::string Reason(int error) {
  switch (error) {
    case ENOENT: return "fichier ou dossier introuvable";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EISDIR: return "c'est un dossier";
    case EACCES:
    case EPERM: return "permission refusée";
    case EROFS: return "système de fichiers en lecture seule";
    case ENOSPC: return "plus de place sur le disque";
#ifdef EDQUOT
    case EDQUOT: return "quota de disque dépassé";
#endif
    case EFBIG: return "fichier trop grand";
    case EIO: return "erreur d'entrée-sortie";
    case ENAMETOOLONG: return "nom trop long";
    case ELOOP: return "trop de liens symboliques";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case ETXTBSY:
    case EBUSY: return "fichier occupé";
    default: break;
  }
  return std::system_category().message(error);
}

std::string Quoted(const std::string& path) { return "« " + path + " »"; }

std::string OpenMessage(const std::string& path, int error) {
  return "Impossible d'ouvrir le fichier " + Quoted(path) + " : " + Reason(error) + ".";
}

std::string ReadMessage(const std::string& path, int error) {
  return "Impossible de lire le fichier " + Quoted(path) + " : " + Reason(error) + ".";
}

std::string CreateMessage(const std::string& path, const std::string& reason) {
  return "Impossible de créer le fichier " + Quoted(path) + " : " + reason + ".";
}

std::string WriteMessage(const std::string& path, int error) {
  return "Impossible d'écrire le fichier " + Quoted(path) + " : " + Reason(error) + ".";
}

// A byte as the user can recognise it: itself when printable, else in hex.
std::string ByteText(unsigned char byte) {
  if (byte > 0x20 && byte < 0x7F) return "caractère « " + std::string(1, static_cast<char>(byte)) + " »";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
  return std::string("octet ") + hex;
}

// Closes `fd` keeping the errno of the failure being reported.
void CloseQuietly(int fd) {
  const int saved = errno;
  close(fd);
  errno = saved;
}

// The folder part of a path, as a path to that folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Flushes the folder's entries, so that a renamed file survives a power cut.
// Some file systems refuse it; the file itself is on disk by then.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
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
    texts_[static_cast<std::size_t>(line_ * kSide + column_)] = cell;
    ++column_;
  }
  return !done_;
}

LoadResult ReaderResult(const GridTextReader& reader, const std::string& name) {
  LoadResult result;
  if (!reader.Invalid()) return result;
  result.status = LoadStatus::Invalid;
  result.line = reader.InvalidLine();
  result.column = reader.InvalidColumn();
  result.byte = reader.InvalidByte();
  result.message = "Le fichier " + Quoted(name) + " n'est pas une grille valide : " + ByteText(result.byte) +
                   " interdit à la ligne " + std::to_string(result.line) + ", colonne " +
                   std::to_string(result.column) + ".";
  return result;
}

LoadResult ReadGridFile(const std::string& path, GridTexts& texts) {
  GridTextReader reader(texts);
  // Not blocking on the open: a FIFO nobody writes to then reads as empty
  // instead of holding the command forever.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return {LoadStatus::OpenFailed, OpenMessage(path, errno)};
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

  // The buffer is all the memory a read takes, whatever the file's size.
  char buffer[1 << 16];
  while (!reader.Done()) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      return {LoadStatus::ReadFailed, ReadMessage(path, error)};
    }
    if (got == 0) {
      reader.Finish();
      break;
    }
    reader.Feed(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return ReaderResult(reader, path);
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

StoreResult Store(const std::string& path, const CellTexts& cells) {
  const std::string bytes = GridFileText(cells);

  // What is at the name decides the target and the new file's mode: a link
  // stays a link and the file it leads to is replaced; a file keeps its mode
  // and, where allowed, its owner; a new file gets 0666 less the umask.
  std::string target = path;
  struct stat old {};
  bool exists = false;
  if (lstat(path.c_str(), &old) == 0) {
    exists = true;
    if (S_ISLNK(old.st_mode)) {
      char* real = realpath(path.c_str(), nullptr);
      if (real != nullptr) {
        target = real;
        std::free(real);
        exists = stat(target.c_str(), &old) == 0;
      }
    }
  }
  if (exists && S_ISDIR(old.st_mode)) {
    return {StoreStatus::CreateFailed, CreateMessage(path, Reason(EISDIR))};
  }
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    // A device or a FIFO is not replaced by a file.
    return {StoreStatus::CreateFailed, CreateMessage(path, "ce n'est pas un fichier ordinaire")};
  }
  if (exists && S_ISREG(old.st_mode) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return {StoreStatus::CreateFailed, CreateMessage(path, Reason(errno))};
  }

  const std::string folder = FolderOf(target);
  std::string temp = (folder == "/" ? "" : folder) + "/.mosalix-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    return {StoreStatus::CreateFailed, CreateMessage(path, Reason(errno))};
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);

  mode_t mode;
  if (exists && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only a privileged user may give a file away; the file is then ours.
    }
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);

  if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
    const int error = errno;
    CloseQuietly(fd);
    unlink(temp.c_str());
    return {StoreStatus::WriteFailed, WriteMessage(path, error)};
  }
  if (close(fd) != 0 || rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return {StoreStatus::WriteFailed, WriteMessage(path, error)};
  }
  SyncFolder(folder);
  return {};
}

std::string FileNameRule(const std::string& name) {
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
  if (upper == ".SDK") return name;
  if (!last.empty() && last[0] == '.') return name.substr(0, start) + ".sdk";
  return name + ".sdk";
}

}  // namespace mosalix::gridfile
