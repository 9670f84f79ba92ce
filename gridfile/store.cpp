// Store: the grid written as a create-or-replace of the file that a name
// leads to (the cases are listed in gridfile.h).
//
// The common case never shows a half-written file under the target's name:
// the grid goes into a new file beside the target, is flushed, and only then
// takes the target's name by a rename. Where the file system has unnamed
// files (O_TMPFILE), the new file has no name at all while it is written, so
// a save killed part-way leaves nothing behind; it is linked under a hidden
// name and renamed over the target at once (a link cannot replace a name),
// with signals held between the two, or linked straight under its name when
// there is no file to replace. Elsewhere it is a hidden ".mosalix-XXXXXX"
// file from the start.
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "file_messages.h"
#include "gridfile.h"

namespace mosalix::gridfile {

namespace {

using messages::Quoted;

// As many links as the system follows in one name before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// The folder part of a path, as a path to that folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return (folder == "/" ? "" : folder) + "/" + name;
}

bool ReadLink(const std::string& link, std::string& to) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      to = buffer;
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// A link of /proc (/proc/self/fd/1, behind /dev/stdout) names an open file,
// not a place in a folder: what it shows as its text need not be a name.
bool IsProcFolder(const std::string& folder) {
  struct statfs fs {};
  return statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Follows the links at the end of `path` one at a time, as the system does,
// to the first name that is not a link; a relative link is read from the
// link's own folder. That name may not exist yet: it is where a new file is
// made. Stops at a link of /proc (`throughProc`). Returns 0 or an errno.
int FollowLinks(const std::string& path, std::string& name, bool& throughProc) {
  name = path;
  throughProc = false;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    const std::string folder = FolderOf(name);
    if (IsProcFolder(folder)) {
      throughProc = true;
      return 0;
    }
    std::string to;
    if (!ReadLink(name, to)) return errno;
    if (to.empty()) return ENOENT;
    name = to[0] == '/' ? to : InFolder(folder, to);
  }
  return ELOOP;
}

enum class Kind { Missing, Regular, Device, Fifo, Folder, Other };

Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return Kind::Regular;
  if (S_ISDIR(mode)) return Kind::Folder;
  if (S_ISCHR(mode)) return Kind::Device;
  if (S_ISFIFO(mode)) return Kind::Fifo;
  return Kind::Other;
}

// What a save to a path writes to.
struct Target {
  Kind kind = Kind::Missing;
  // Missing or Regular: the name at the end of the links, where the new file
  // is made and which it replaces.
  std::string name;
  // Regular: the file cannot be replaced under `name` (reached through a link
  // of /proc, or `name` leads elsewhere by now): it is written in place.
  bool inPlaceOnly = false;
  struct stat st {};  // of the file, when there is one
};

// Returns 0 or an errno.
int Examine(const std::string& path, Target& target) {
  if (stat(path.c_str(), &target.st) != 0) {
    const int error = errno;
    if (error != ENOENT) return error;
    // Nothing at the name yet, or links that lead to a name not taken yet.
    bool throughProc = false;
    if (const int followed = FollowLinks(path, target.name, throughProc)) return followed;
    if (throughProc) return ENOENT;  // a closed file's entry: /proc takes no new file
    target.kind = Kind::Missing;
    return 0;
  }
  target.kind = KindOf(target.st.st_mode);
  if (target.kind == Kind::Regular) {
    bool throughProc = false;
    struct stat at {};
    target.inPlaceOnly = FollowLinks(path, target.name, throughProc) != 0 || throughProc ||
                         lstat(target.name.c_str(), &at) != 0 || at.st_dev != target.st.st_dev ||
                         at.st_ino != target.st.st_ino;
  }
  return 0;
}

// Holds every signal that can be held (all but SIGKILL and SIGSTOP) for its
// lifetime; those that arrive meanwhile are delivered at its end.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t saved_;
};

// A write to a pipe whose reader has gone raises SIGPIPE, which ends a
// program that does not ignore it (the window does not). Meanwhile SIGPIPE is
// held, the write fails with EPIPE instead, and the signal it raised is taken
// back before the hold ends.
class NoBrokenPipeSignal {
 public:
  NoBrokenPipeSignal() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
  }
  ~NoBrokenPipeSignal() {
    const int savedErrno = errno;
    sigset_t pending;
    if (!wasPending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{0, 0};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    errno = savedErrno;
  }
  NoBrokenPipeSignal(const NoBrokenPipeSignal&) = delete;
  NoBrokenPipeSignal& operator=(const NoBrokenPipeSignal&) = delete;

 private:
  sigset_t pipe_;
  sigset_t saved_;
  bool wasPending_ = false;
};

// Closes `fd` keeping the errno of the failure being reported.
void CloseQuietly(int fd) {
  const int saved = errno;
  close(fd);
  errno = saved;
}

// Writes `bytes` from the file's position; returns how many went out: all
// of them, or fewer with errno telling why.
std::size_t WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return done;
    }
    if (put == 0) {
      errno = EIO;
      return done;
    }
    done += static_cast<std::size_t>(put);
  }
  return done;
}

// Flushes the folder's entries, so that a renamed file survives a power cut.
// Some file systems refuse it; the file itself is on disk by then.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

StoreResult CreateFailed(std::string message) { return {StoreStatus::CreateFailed, std::move(message)}; }

// Why no new file could be made in `folder`: the system's reason, save that
// a folder which exists and still says "not found" (/proc, /sys) is one that
// takes no new file at all.
std::string NewFileReason(const std::string& folder, int error) {
  struct stat st {};
  const bool isFolder = stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (isFolder && (error == ENOENT || error == EOPNOTSUPP || error == EINVAL || error == EISDIR)) {
    return "le dossier " + Quoted(folder) + " n'accepte pas de nouveau fichier";
  }
  return SystemReason(error);
}
StoreResult WriteFailed(std::string message) { return {StoreStatus::WriteFailed, std::move(message)}; }

// Writes the grid into the file that `path` leads to, which must be of kind
// `expected` once open. A regular file is overwritten from its start (never
// emptied first, so a failed write leaves the old bytes after the new ones),
// cut to the grid's size and flushed; a device or a FIFO just receives the
// bytes. The file keeps its owner, group, mode and every name.
StoreResult WriteInPlace(const std::string& path, const std::string& bytes, Kind expected) {
  // Not blocking on the open: a FIFO without a reader fails at once (ENXIO)
  // instead of waiting for one, and a device does not wait for a line.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (expected == Kind::Fifo && error == ENXIO) {
      return CreateFailed("Impossible d'écrire dans le tube " + Quoted(path) + " : aucun programme ne le lit.");
    }
    return CreateFailed(messages::OpenForWriting(path, SystemReason(error)));
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || KindOf(st.st_mode) != expected) {
    close(fd);
    return CreateFailed(messages::OpenForWriting(path, "il a été remplacé pendant l'enregistrement"));
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

  const NoBrokenPipeSignal noSignal;
  const std::size_t written = WriteAll(fd, bytes);
  if (written < bytes.size()) {
    CloseQuietly(fd);
    return WriteFailed(messages::Write(path, SystemReason(errno), written > 0));
  }
  if (expected == Kind::Regular &&
      (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0)) {
    CloseQuietly(fd);
    return WriteFailed(messages::Write(path, SystemReason(errno)));
  }
  if (close(fd) != 0) return WriteFailed(messages::Write(path, SystemReason(errno)));
  return {};
}

// A file being made: unnamed until it is linked (`temp` empty), or under the
// hidden name `temp`.
struct NewFile {
  int fd = -1;
  std::string temp;

  // Closes the file and removes its hidden name: nothing of it stays.
  void Discard() {
    if (fd >= 0) CloseQuietly(fd);
    fd = -1;
    if (!temp.empty()) {
      const int saved = errno;
      unlink(temp.c_str());
      errno = saved;
    }
  }
};

// Makes an empty file in `folder`, 0666 less the umask; unnamed when asked
// and the file system allows it. Returns 0 or an errno.
int MakeNewFile(const std::string& folder, bool unnamed, NewFile& file) {
  if (unnamed) {
    file.fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file.fd >= 0) return 0;
    // A file system without unnamed files says so with one of these (a
    // kernel that predates them, with EISDIR): a hidden named file then.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  file.temp = InFolder(folder, ".mosalix-XXXXXX");
  file.fd = mkostemp(file.temp.data(), O_CLOEXEC);
  if (file.fd < 0) {
    file.temp.clear();
    return errno;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(file.fd, 0666 & ~mask);
  return 0;
}

// Gives the unnamed file `fd` the name `name`. EEXIST: the name is taken.
int LinkUnnamed(int fd, const std::string& name) {
  if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  // Linking a descriptor itself may need a privilege; its entry in /proc does not.
  const std::string entry = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

// ".mosalix-" and six random letters or digits.
std::string HiddenName() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 20);
    for (unsigned char& r : random) {
      r = static_cast<unsigned char>(mix);
      mix = mix * 6364136223846793005UL + 1442695040888963407UL;
    }
  }
  std::string name = ".mosalix-";
  for (unsigned char r : random) name.push_back(kChars[r % (sizeof kChars - 1)]);
  return name;
}

// Names the complete unnamed file `fd` as `name` in `folder`. With `fresh`
// (no file at the name) it is linked straight under the name. Otherwise, as
// a link cannot replace, it is linked under a hidden name and renamed over
// the target at once; signals are held between the two so that only SIGKILL
// can leave the hidden name behind. `unlinkable`: the file could not be
// linked at all.
int NameUnnamed(int fd, const std::string& folder, const std::string& name, bool fresh, bool& unlinkable) {
  unlinkable = false;
  if (fresh) {
    const int linked = LinkUnnamed(fd, name);
    if (linked == 0) return 0;
    if (linked != EEXIST) {
      unlinkable = true;
      return linked;
    }
    // Taken meanwhile: replaced like a file that was there.
  }
  const HeldSignals held;
  std::string hidden;
  int linked = EEXIST;
  for (int tries = 0; tries < 100 && linked == EEXIST; ++tries) {
    hidden = InFolder(folder, HiddenName());
    linked = LinkUnnamed(fd, hidden);
  }
  if (linked != 0) {
    unlinkable = linked != EEXIST;
    return linked;
  }
  if (rename(hidden.c_str(), name.c_str()) != 0) {
    const int error = errno;
    unlink(hidden.c_str());
    return error;
  }
  return 0;
}

// The common case: the grid goes into a new file in the target's folder,
// which then takes the target's name.
StoreResult ReplaceOrCreate(const std::string& path, const Target& target, const std::string& bytes,
                            const StoreOptions& options) {
  const bool exists = target.kind == Kind::Regular;
  const std::string folder = FolderOf(target.name);
  NewFile file;
  if (const int error = MakeNewFile(folder, options.unnamedTemporary, file)) {
    // A file we may write in a folder we may not: written where it is.
    if (exists && (error == EACCES || error == EPERM)) return WriteInPlace(path, bytes, Kind::Regular);
    return CreateFailed(messages::Create(path, NewFileReason(folder, error)));
  }
  if (exists) {
    // The new file must have the old one's owner and group. Only its owner
    // (with a group of their own) or a privileged user can give it them; for
    // anyone else the file is written in place: a save never takes a file over.
    struct stat made {};
    fstat(file.fd, &made);
    if ((made.st_uid != target.st.st_uid || made.st_gid != target.st.st_gid) &&
        fchown(file.fd, target.st.st_uid, target.st.st_gid) != 0) {
      file.Discard();
      return WriteInPlace(path, bytes, Kind::Regular);
    }
    fchmod(file.fd, target.st.st_mode & 07777);
  }
  if (WriteAll(file.fd, bytes) < bytes.size() || fsync(file.fd) != 0) {
    const int error = errno;
    file.Discard();
    return WriteFailed(messages::Write(path, SystemReason(error)));
  }
  if (options.beforeNaming) options.beforeNaming();

  int error = 0;
  if (file.temp.empty()) {
    bool unlinkable = false;
    error = NameUnnamed(file.fd, folder, target.name, !exists, unlinkable);
    close(file.fd);  // flushed already; the content is safe on disk
    file.fd = -1;
    if (unlinkable) {
      // Without a privilege and without /proc the unnamed file cannot be
      // linked: the save starts again with a named one.
      StoreOptions named = options;
      named.unnamedTemporary = false;
      named.beforeNaming = nullptr;
      return ReplaceOrCreate(path, target, bytes, named);
    }
  } else {
    const int fd = file.fd;
    file.fd = -1;
    if (close(fd) != 0 || rename(file.temp.c_str(), target.name.c_str()) != 0) {
      error = errno;
      file.Discard();
    }
  }
  if (error != 0) {
    // A sticky folder keeps others' files from being renamed over.
    if (exists && (error == EPERM || error == EACCES)) return WriteInPlace(path, bytes, Kind::Regular);
    return WriteFailed(messages::Write(path, SystemReason(error)));
  }
  SyncFolder(folder);
  return {};
}

// The place a Store to `path` makes or replaces its file, as one text: the
// links at its end followed, its folder resolved by the system (realpath).
// Empty when that cannot be told (a loop of links, a missing folder, a link
// of /proc).
std::string Place(const std::string& path) {
  std::string name;
  bool throughProc = false;
  if (FollowLinks(path, name, throughProc) != 0 || throughProc) return {};
  char* folder = realpath(FolderOf(name).c_str(), nullptr);
  if (folder == nullptr) return {};
  const std::string place = InFolder(folder, name.substr(name.rfind('/') + 1));
  std::free(folder);
  return place;
}

}  // namespace

StoreResult Store(const std::string& path, const CellTexts& cells, const StoreOptions& options) {
  return StoreBytes(path, GridFileText(cells), options);
}

StoreResult StoreBytes(const std::string& path, const std::string& bytes, const StoreOptions& options) {
  if (!path.empty() && path.back() == '/') return CreateFailed(messages::Create(path, SystemReason(EISDIR)));

  Target target;
  if (const int error = Examine(path, target)) return CreateFailed(messages::Create(path, SystemReason(error)));
  switch (target.kind) {
    case Kind::Missing:
      return ReplaceOrCreate(path, target, bytes, options);
    case Kind::Regular:
      if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return CreateFailed(messages::OpenForWriting(path, SystemReason(errno)));
      }
      // Every name of a file with several must show the new grid.
      if (target.inPlaceOnly || target.st.st_nlink > 1) return WriteInPlace(path, bytes, Kind::Regular);
      return ReplaceOrCreate(path, target, bytes, options);
    case Kind::Device:
    case Kind::Fifo:
      return WriteInPlace(path, bytes, target.kind);
    case Kind::Folder:
    case Kind::Other:
      break;
  }
  return CreateFailed(messages::Create(path, messages::KindText(target.st.st_mode)));
}

std::string TargetKey(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return {};
    return "file " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
  }
  const std::string place = Place(path);
  return place.empty() ? "name " + path : "place " + place;
}

StoreResult CheckStore(const std::string& path) {
  if (!path.empty() && path.back() == '/') return CreateFailed(messages::Create(path, SystemReason(EISDIR)));
  Target target;
  if (const int error = Examine(path, target)) return CreateFailed(messages::Create(path, SystemReason(error)));
  switch (target.kind) {
    case Kind::Missing: {
      // A file made and dropped at once: unnamed, it never shows in the folder.
      const std::string folder = FolderOf(target.name);
      NewFile file;
      if (const int error = MakeNewFile(folder, true, file)) {
        return CreateFailed(messages::Create(path, NewFileReason(folder, error)));
      }
      file.Discard();
      return {};
    }
    case Kind::Regular:
      if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return CreateFailed(messages::OpenForWriting(path, SystemReason(errno)));
      }
      return {};
    case Kind::Device:
      // The kernel's "full" device (character device 1, 7) refuses every byte.
      if (major(target.st.st_rdev) == 1 && minor(target.st.st_rdev) == 7) {
        return WriteFailed(messages::Write(path, SystemReason(ENOSPC)));
      }
      if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return CreateFailed(messages::OpenForWriting(path, SystemReason(errno)));
      }
      return {};
    case Kind::Fifo:
      return {};  // a reader may come by the time of the write
    case Kind::Folder:
    case Kind::Other:
      break;
  }
  return CreateFailed(messages::Create(path, messages::KindText(target.st.st_mode)));
}

bool SameTarget(const std::string& a, const std::string& b) {
  const std::string key = TargetKey(a);
  return !key.empty() && key == TargetKey(b);
}

}  // namespace mosalix::gridfile
