// Store on every kind of target a save can meet: links, devices, FIFOs,
// other users' files and folders, hard links; each case run in a child
// process, as another user where that is what matters, and checked on the
// target's bytes, owner, group, mode and identity, the links and the folder.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gridfile.h"
#include "memory_grid.h"
#include "symbols.h"

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using namespace mosalix::gridfile;

// Ids that no account on a test machine uses: the file's owner, the one who
// saves, and a group they share. The tests run as root, which can act as them.
constexpr uid_t kOwner = 47001;
constexpr gid_t kOwnerGroup = 47001;
constexpr uid_t kSaver = 47002;
constexpr gid_t kSaverGroup = 47002;
constexpr gid_t kShared = 47100;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes, mode_t mode, uid_t uid = geteuid(),
               gid_t gid = getegid()) {
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_EQ(chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

void MakeFolder(const fs::path& path, mode_t mode, uid_t uid = geteuid(), gid_t gid = getegid()) {
  ASSERT_TRUE(fs::create_directories(path)) << path;
  ASSERT_EQ(chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// A grid whose file differs from any old content the cases start with.
MemoryGrid NewGrid() {
  MemoryGrid grid;
  for (int n = 1; n <= kCellCount; n += 5) grid.WriteCellText(n, Symbols[(n * 7) % 36]);
  return grid;
}

const std::string kOld = "old content, not a grid\n";

// Every entry under `dir`, relative, links not followed.
std::set<std::string> Tree(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    names.insert(it->path().lexically_relative(dir).string());
  }
  return names;
}

// What a store did in the child that ran it.
struct Done {
  bool ran = false;  // the child reached the store and reported
  StoreStatus status = StoreStatus::Complete;
  std::string message;
};

// Runs Store(target) in a child as `uid` (with `gid` and `groups`), umask
// 022, under an alarm so that a store that hangs fails instead.
Done StoreInChild(const std::string& target, std::optional<uid_t> uid, gid_t gid, std::vector<gid_t> groups,
                  const StoreOptions& options = {}, const std::function<void()>& before = nullptr) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    alarm(20);
    umask(022);
    if (uid && (setgroups(groups.size(), groups.data()) != 0 || setresgid(gid, gid, gid) != 0 ||
                setresuid(*uid, *uid, *uid) != 0)) {
      _exit(3);
    }
    if (before) before();
    const StoreResult result = Store(target, NewGrid(), options);
    const std::string report = std::to_string(static_cast<int>(result.status)) + "\n" + result.message;
    (void)!write(pipeFds[1], report.data(), report.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Done done;
  const std::size_t end = report.find('\n');
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || end == std::string::npos) {
    ADD_FAILURE() << "the store's child ended abnormally (status " << status << ", a signal: "
                  << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "none") << ")";
    return done;
  }
  done.ran = true;
  done.status = static_cast<StoreStatus>(std::stoi(report.substr(0, end)));
  done.message = report.substr(end + 1);
  return done;
}

// What a case is left with, to look at before and after.
struct FileState {
  bool exists = false;
  std::string bytes;
  struct stat st {};
};

FileState StateOf(const fs::path& file) {
  FileState state;
  state.exists = lstat(file.c_str(), &state.st) == 0;
  if (state.exists && S_ISREG(state.st.st_mode)) state.bytes = ReadAll(file);
  return state;
}

// Who saves: the test's own user, whoever that is; root, which can give a
// file away; another user (the test, as root, acts as them).
enum class Saver { Self, Root, OtherUser };

// What the store must do to the file.
enum class Effect {
  Replaced,  // new file under the old one's name: new identity, same owner, group, mode
  InPlace,   // the same file rewritten: same identity, owner, group, mode
  Created,   // a new file, the saver's, 0666 less the umask (022)
  Direct,    // a device or FIFO written as it is, still there as it was
  Refused,   // CreateFailed, nothing touched
};

// The scene a case sets up in its folder.
struct Scene {
  Scene(std::string target, fs::path file, std::vector<fs::path> links = {})
      : target(std::move(target)), file(std::move(file)), links(std::move(links)) {}
  std::string target;           // the name given to Store
  fs::path file;                // where the grid must end up, or what must stay untouched
  std::vector<fs::path> links;  // links that must still be links to the same text
  int fifoReader = -1;          // the read end a FIFO case holds open
};

struct StoreCase {
  const char* label;
  Saver saver;
  Effect effect;
  const char* says;  // Refused: part of the message
  std::function<Scene(const fs::path& dir)> setUp;
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.label; }

Scene Link(const fs::path& dir, const char* name, const std::string& to, const fs::path& file) {
  fs::create_symlink(to, dir / name);
  return {(dir / name).string(), file, {dir / name}};
}

// The null device (1, 3) under a name of the test's folder, so that a store
// that went wrong could only replace that name, never the system's
// /dev/null; /dev/null itself where no device node can be made there.
std::string NullDevice(const fs::path& dir) {
  const std::string node = (dir / "null").string();
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    const int fd = open(node.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return node;
    }
    unlink(node.c_str());
  }
  return "/dev/null";
}

std::vector<StoreCase> StoreCases() {
  return {
      {"PlainFileIsReplaced", Saver::Self, Effect::Replaced, "",
       [](const fs::path& dir) {
         WriteFile(dir / "grid.sdk", kOld, 0640);
         return Scene{(dir / "grid.sdk").string(), dir / "grid.sdk"};
       }},
      {"NewFile", Saver::Self, Effect::Created, "",
       [](const fs::path& dir) { return Scene{(dir / "new.sdk").string(), dir / "new.sdk"}; }},
      {"DanglingRelativeLinkCreatesItsFile", Saver::Self, Effect::Created, "",
       [](const fs::path& dir) {
         fs::create_directory(dir / "sub");
         return Link(dir, "link.sdk", "sub/new.sdk", dir / "sub/new.sdk");
       }},
      {"DanglingAbsoluteLinkCreatesItsFile", Saver::Self, Effect::Created, "",
       [](const fs::path& dir) { return Link(dir, "link.sdk", (dir / "abs.sdk").string(), dir / "abs.sdk"); }},
      // "../b" read from the link's folder, not from the process's.
      {"RelativeLinkIsReadFromItsFolder", Saver::Self, Effect::Replaced, "",
       [](const fs::path& dir) {
         fs::create_directories(dir / "a");
         fs::create_directories(dir / "b");
         WriteFile(dir / "b/grid.sdk", kOld, 0604);
         fs::create_symlink("../b/grid.sdk", dir / "a/link.sdk");
         return Scene{(dir / "a/link.sdk").string(), dir / "b/grid.sdk", {dir / "a/link.sdk"}};
       }},
      {"ChainOfLinks", Saver::Self, Effect::Replaced, "",
       [](const fs::path& dir) {
         WriteFile(dir / "grid.sdk", kOld, 0600);
         fs::create_symlink("grid.sdk", dir / "second");
         Scene scene = Link(dir, "first", "second", dir / "grid.sdk");
         scene.links.push_back(dir / "second");
         return scene;
       }},
      {"LoopOfLinksIsRefused", Saver::Self, Effect::Refused, "boucle",
       [](const fs::path& dir) {
         fs::create_symlink("y.sdk", dir / "x.sdk");
         Scene scene = Link(dir, "y.sdk", "x.sdk", dir / "x.sdk");
         scene.links.push_back(dir / "x.sdk");
         return scene;
       }},
      {"LinkToACharacterDevice", Saver::Self, Effect::Direct, "",
       [](const fs::path& dir) {
         const std::string device = NullDevice(dir);
         return Link(dir, "null.sdk", device, device);
       }},
      {"DevNull", Saver::Self, Effect::Direct, "",
       [](const fs::path& dir) {
         const std::string device = NullDevice(dir);
         return Scene{device, device};
       }},
      {"FifoWithAReader", Saver::Self, Effect::Direct, "",
       [](const fs::path& dir) {
         mkfifo((dir / "fifo.sdk").c_str(), 0600);
         Scene scene{(dir / "fifo.sdk").string(), dir / "fifo.sdk"};
         scene.fifoReader = open(scene.target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         return scene;
       }},
      {"FifoWithoutAReaderIsRefusedAtOnce", Saver::Self, Effect::Refused, "aucun programme ne le lit",
       [](const fs::path& dir) {
         mkfifo((dir / "fifo.sdk").c_str(), 0600);
         return Scene{(dir / "fifo.sdk").string(), dir / "fifo.sdk"};
       }},
      {"FolderIsRefused", Saver::Self, Effect::Refused, "c'est un dossier",
       [](const fs::path& dir) {
         fs::create_directory(dir / "folder.sdk");
         return Scene{(dir / "folder.sdk").string(), dir / "folder.sdk"};
       }},
      {"SocketIsRefused", Saver::Self, Effect::Refused, "socket",
       [](const fs::path& dir) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string name = (dir / "s.sdk").string();
         std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << name;
         close(fd);
         return Scene{name, dir / "s.sdk"};
       }},
      {"HardLinkIsWrittenInPlace", Saver::Self, Effect::InPlace, "",
       [](const fs::path& dir) {
         WriteFile(dir / "grid.sdk", kOld, 0640);
         fs::create_hard_link(dir / "grid.sdk", dir / "other-name.sdk");
         return Scene{(dir / "other-name.sdk").string(), dir / "grid.sdk"};
       }},
      // Root can give the new file to the old one's owner and group.
      {"RootReplacesAnotherUsersFileKeepingItsOwner", Saver::Root, Effect::Replaced, "",
       [](const fs::path& dir) {
         WriteFile(dir / "grid.sdk", kOld, 0664, kOwner, kShared);
         return Scene{(dir / "grid.sdk").string(), dir / "grid.sdk"};
       }},
      {"AnotherUsersGroupWritableFileInASharedFolder", Saver::OtherUser, Effect::InPlace, "",
       [](const fs::path& dir) {
         MakeFolder(dir / "shared", 02775, kOwner, kShared);
         WriteFile(dir / "shared/grid.sdk", kOld, 0664, kOwner, kShared);
         return Scene{(dir / "shared/grid.sdk").string(), dir / "shared/grid.sdk"};
       }},
      {"AnotherUsersFileWeMayNotWrite", Saver::OtherUser, Effect::Refused, "permission refusée",
       [](const fs::path& dir) {
         MakeFolder(dir / "open", 0777);
         WriteFile(dir / "open/grid.sdk", kOld, 0644, kOwner, kShared);
         return Scene{(dir / "open/grid.sdk").string(), dir / "open/grid.sdk"};
       }},
      {"WritableFileInAReadOnlyFolder", Saver::OtherUser, Effect::InPlace, "",
       [](const fs::path& dir) {
         MakeFolder(dir / "ro", 0755, kSaver, kSaverGroup);
         WriteFile(dir / "ro/grid.sdk", kOld, 0644, kSaver, kSaverGroup);
         chmod((dir / "ro").c_str(), 0555);
         return Scene{(dir / "ro/grid.sdk").string(), dir / "ro/grid.sdk"};
       }},
      {"NewFileInAReadOnlyFolderIsRefused", Saver::OtherUser, Effect::Refused, "permission refusée",
       [](const fs::path& dir) {
         MakeFolder(dir / "ro", 0555, kSaver, kSaverGroup);
         return Scene{(dir / "ro/grid.sdk").string(), dir / "ro/grid.sdk"};
       }},
      {"SomeoneElsesWritableFileInAStickyFolder", Saver::OtherUser, Effect::InPlace, "",
       [](const fs::path& dir) {
         MakeFolder(dir / "sticky", 01777);
         WriteFile(dir / "sticky/grid.sdk", kOld, 0666, kOwner, kOwnerGroup);
         return Scene{(dir / "sticky/grid.sdk").string(), dir / "sticky/grid.sdk"};
       }},
      // A new file in a set-group-id folder would get the folder's group.
      {"OwnFileInASetGroupIdFolderKeepsItsGroup", Saver::OtherUser, Effect::Replaced, "",
       [](const fs::path& dir) {
         MakeFolder(dir / "setgid", 02775, kOwner, kShared);
         WriteFile(dir / "setgid/grid.sdk", kOld, 0640, kSaver, kSaverGroup);
         return Scene{(dir / "setgid/grid.sdk").string(), dir / "setgid/grid.sdk"};
       }},
      {"ReadOnlyOwnFileIsRefused", Saver::OtherUser, Effect::Refused, "permission refusée",
       [](const fs::path& dir) {
         MakeFolder(dir / "mine", 0755, kSaver, kSaverGroup);
         WriteFile(dir / "mine/grid.sdk", kOld, 0444, kSaver, kSaverGroup);
         return Scene{(dir / "mine/grid.sdk").string(), dir / "mine/grid.sdk"};
       }},
  };
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "store-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    chmod(dir_.c_str(), 0755);  // the other users of the cases pass through it
  }
  ~TempFolder() {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Whether other users can pass through every folder above `dir`.
bool ReachableByOthers(const fs::path& dir) {
  for (fs::path p = dir.parent_path(); !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    if (p == p.root_path()) break;
  }
  return true;
}

bool UnnamedFilesWork(const fs::path& dir) {
  const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Each case with the unnamed temporary file (where the file system has it)
// and with the named one.
class StoreCaseTest : public testing::TestWithParam<std::tuple<StoreCase, bool>> {};

TEST_P(StoreCaseTest, LeavesTheTargetAsACreateOrReplaceWould) {
  const auto& [c, unnamed] = GetParam();
  if (c.saver != Saver::Self && geteuid() != 0) GTEST_SKIP() << "run as root: the case sets owners and acts as other users";
  TempFolder folder;
  const fs::path& dir = folder.dir();
  ASSERT_FALSE(dir.empty());
  if (unnamed && !UnnamedFilesWork(dir)) GTEST_SKIP() << "no O_TMPFILE on " << dir;
  if (c.saver == Saver::OtherUser && !ReachableByOthers(dir)) {
    GTEST_SKIP() << "other users cannot reach " << dir << " (set TMPDIR to a folder they can reach)";
  }

  const Scene scene = c.setUp(dir);
  std::vector<std::string> linkTexts;
  for (const fs::path& link : scene.links) linkTexts.push_back(fs::read_symlink(link).string());
  const FileState before = StateOf(scene.file);
  const std::set<std::string> treeBefore = Tree(dir);

  StoreOptions options;
  options.unnamedTemporary = unnamed;
  const bool other = c.saver == Saver::OtherUser;
  const Done done = StoreInChild(scene.target, other ? std::optional<uid_t>(kSaver) : std::nullopt, kSaverGroup,
                                 {kShared}, options);
  ASSERT_TRUE(done.ran);

  const std::string grid = GridFileText(NewGrid());
  const FileState after = StateOf(scene.file);
  if (c.effect == Effect::Refused) {
    EXPECT_EQ(done.status, StoreStatus::CreateFailed) << done.message;
    EXPECT_NE(done.message.find(c.says), std::string::npos) << done.message;
    EXPECT_NE(done.message.find("« " + scene.target + " »"), std::string::npos) << done.message;
  } else {
    EXPECT_EQ(done.status, StoreStatus::Complete) << done.message;
    EXPECT_EQ(done.message, "");
  }
  switch (c.effect) {
    case Effect::Replaced:
    case Effect::InPlace:
      EXPECT_EQ(after.bytes, grid);
      EXPECT_EQ(after.st.st_uid, before.st.st_uid);
      EXPECT_EQ(after.st.st_gid, before.st.st_gid);
      EXPECT_EQ(after.st.st_mode, before.st.st_mode);
      if (c.effect == Effect::InPlace) {
        EXPECT_EQ(after.st.st_ino, before.st.st_ino) << "the file was replaced, not written in place";
        EXPECT_EQ(after.st.st_nlink, before.st.st_nlink);
      } else {
        EXPECT_NE(after.st.st_ino, before.st.st_ino) << "written in place, not replaced";
      }
      break;
    case Effect::Created:
      ASSERT_TRUE(after.exists);
      EXPECT_TRUE(S_ISREG(after.st.st_mode));
      EXPECT_EQ(after.bytes, grid);
      EXPECT_EQ(after.st.st_uid, other ? kSaver : geteuid());
      EXPECT_EQ(after.st.st_mode & 07777, 0644u);
      break;
    case Effect::Direct:
      EXPECT_EQ(after.st.st_mode, before.st.st_mode);
      EXPECT_EQ(after.st.st_ino, before.st.st_ino);
      EXPECT_EQ(after.st.st_rdev, before.st.st_rdev);
      break;
    case Effect::Refused:
      EXPECT_EQ(after.exists, before.exists);
      EXPECT_EQ(after.bytes, before.bytes);
      EXPECT_EQ(after.st.st_mode, before.st.st_mode);
      EXPECT_EQ(after.st.st_uid, before.st.st_uid);
      EXPECT_EQ(after.st.st_gid, before.st.st_gid);
      EXPECT_EQ(after.st.st_ino, before.st.st_ino);
      break;
  }
  if (scene.fifoReader >= 0) {
    std::string received(2 * grid.size(), '\0');
    const ssize_t got = read(scene.fifoReader, received.data(), received.size());
    close(scene.fifoReader);
    received.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    EXPECT_EQ(received, grid) << "the FIFO's reader";
  }
  for (std::size_t i = 0; i < scene.links.size(); ++i) {
    EXPECT_TRUE(fs::is_symlink(scene.links[i])) << scene.links[i];
    std::error_code ec;
    EXPECT_EQ(fs::read_symlink(scene.links[i], ec).string(), linkTexts[i]);
  }
  // Nothing left or added but the created file.
  std::set<std::string> expected = treeBefore;
  if (c.effect == Effect::Created) expected.insert(scene.file.lexically_relative(dir).string());
  EXPECT_EQ(Tree(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, StoreCaseTest, testing::Combine(testing::ValuesIn(StoreCases()), testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<StoreCase, bool>>& info) {
      return std::string(std::get<0>(info.param).label) + (std::get<1>(info.param) ? "Unnamed" : "Named");
    });

// --- The temporary file ---

struct TemporaryCase {
  const char* label;
  bool unnamed;
  bool fileExists;
  int namesWhileWriting;  // entries the folder shows beside the target while the grid is written
};
void PrintTo(const TemporaryCase& c, std::ostream* os) { *os << c.label; }

class TemporaryFileTest : public testing::TestWithParam<TemporaryCase> {};

// While the grid is written the unnamed file shows in no folder; the named
// one shows as a hidden ".mosalix-" file.
TEST_P(TemporaryFileTest, ShowsUnderANameOnlyOnceComplete) {
  const TemporaryCase& c = GetParam();
  TempFolder folder;
  const fs::path& dir = folder.dir();
  if (c.unnamed && !UnnamedFilesWork(dir)) GTEST_SKIP() << "no O_TMPFILE on " << dir;
  const fs::path target = dir / "grid.sdk";
  if (c.fileExists) WriteFile(target, kOld, 0644);
  std::set<std::string> whileWriting;
  std::string targetWhileWriting;
  StoreOptions options;
  options.unnamedTemporary = c.unnamed;
  options.beforeNaming = [&] {
    whileWriting = Tree(dir);
    targetWhileWriting = ReadAll(target);
  };
  const StoreResult result = Store(target.string(), NewGrid(), options);
  ASSERT_EQ(result.status, StoreStatus::Complete) << result.message;
  whileWriting.erase("grid.sdk");
  EXPECT_EQ(static_cast<int>(whileWriting.size()), c.namesWhileWriting);
  for (const std::string& name : whileWriting) EXPECT_EQ(name.rfind(".mosalix-", 0), 0u) << name;
  EXPECT_EQ(targetWhileWriting, c.fileExists ? kOld : "");
  EXPECT_EQ(ReadAll(target), GridFileText(NewGrid()));
  EXPECT_EQ(Tree(dir), std::set<std::string>{"grid.sdk"});
}

// A save that dies just before its file is named: the unnamed file vanishes
// with the process; the named one stays behind, which shows that the check
// would see a leftover.
TEST_P(TemporaryFileTest, SaveKilledBeforeNamingLeavesTheOldFile) {
  const TemporaryCase& c = GetParam();
  TempFolder folder;
  const fs::path& dir = folder.dir();
  if (c.unnamed && !UnnamedFilesWork(dir)) GTEST_SKIP() << "no O_TMPFILE on " << dir;
  const fs::path target = dir / "grid.sdk";
  if (c.fileExists) WriteFile(target, kOld, 0644);
  StoreOptions options;
  options.unnamedTemporary = c.unnamed;
  options.beforeNaming = [] { kill(getpid(), SIGKILL); };
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    Store(target.string(), NewGrid(), options);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
  std::set<std::string> left = Tree(dir);
  left.erase("grid.sdk");
  EXPECT_EQ(static_cast<int>(left.size()), c.namesWhileWriting);
  EXPECT_EQ(ReadAll(target), c.fileExists ? kOld : "");
  EXPECT_EQ(fs::exists(target), c.fileExists);
}

INSTANTIATE_TEST_SUITE_P(Files, TemporaryFileTest,
                         testing::Values(TemporaryCase{"UnnamedReplacing", true, true, 0},
                                         TemporaryCase{"UnnamedCreating", true, false, 0},
                                         TemporaryCase{"NamedReplacing", false, true, 1},
                                         TemporaryCase{"NamedCreating", false, false, 1}),
                         [](const testing::TestParamInfo<TemporaryCase>& info) { return std::string(info.param.label); });

// --- Writing in place that fails ---

struct InPlaceFailure {
  const char* label;
  rlim_t limit;  // file size limit: the write fails at this offset with EFBIG
  bool partial;  // the message says the file may be incomplete
};
void PrintTo(const InPlaceFailure& c, std::ostream* os) { *os << c.label; }

class InPlaceFailureTest : public testing::TestWithParam<InPlaceFailure> {};

// A file with two names is written in place; the size limit stops the write
// after `limit` bytes. The file then holds the new bytes before the old ones
// (never emptied first), and the message says it may be incomplete only when
// some of it was written.
TEST_P(InPlaceFailureTest, ReportsTheFailureAndOnlyThenAnIncompleteFile) {
  const InPlaceFailure& c = GetParam();
  TempFolder folder;
  const fs::path target = folder.dir() / "grid.sdk";
  const std::string old(1500, 'o');
  WriteFile(target, old, 0644);
  fs::create_hard_link(target, folder.dir() / "second-name.sdk");
  const ino_t inode = StateOf(target).st.st_ino;
  const Done done = StoreInChild(target.string(), std::nullopt, 0, {}, {}, [&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{c.limit, c.limit};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  ASSERT_TRUE(done.ran);
  EXPECT_EQ(done.status, StoreStatus::WriteFailed);
  EXPECT_NE(done.message.find("Impossible d'écrire le fichier « " + target.string() + " » : fichier trop grand"),
            std::string::npos)
      << done.message;
  EXPECT_EQ(done.message.find("incomplet") != std::string::npos, c.partial) << done.message;
  const std::string grid = GridFileText(NewGrid());
  const std::size_t limit = static_cast<std::size_t>(c.limit);
  EXPECT_EQ(ReadAll(target), grid.substr(0, limit) + old.substr(limit));
  EXPECT_EQ(StateOf(target).st.st_ino, inode);
}

INSTANTIATE_TEST_SUITE_P(Limits, InPlaceFailureTest,
                         testing::Values(InPlaceFailure{"NothingWritten", 0, false},
                                         InPlaceFailure{"PartWritten", 700, true}),
                         [](const testing::TestParamInfo<InPlaceFailure>& info) { return std::string(info.param.label); });

}  // namespace
