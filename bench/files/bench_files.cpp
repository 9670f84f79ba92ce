// Prints:
// - the time, bytes read and peak memory growth of loading sparse files of
//   1 and 4 GiB without a line end (refused once 1 MiB is read);
// - 10,000 store/load round trips of random grids: failures, time, memory;
// - the median wall time of 20 whole `sdk36 run singles-685.sdk` processes;
// - saves killed part-way: 200 `sdk36 run small-10.sdk -o out.sdk` processes
//   killed with SIGKILL at a random moment of their life, and what they left
//   in the folder (hidden temporary files, a target that is neither the old
//   file nor the new one).
// Options: --sdk36 PATH runs that sdk36 instead of the one built here (to
// compare with an older build); --round-trips N (0: none); --kills N.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "gridfile.h"
#include "memory_grid.h"
#include "symbols.h"

// Measures grid files from two sides: gridfile::Load and Store called inside this process, and
// whole sdk36 processes that Spawn starts and its caller waits for. main makes one temporary
// folder, passes it to the benches that write files, and removes it at the end. The in-process
// benches share one process-wide peak memory figure, so their order matters to the growth they
// print. A bench that cannot make its file or find sdk36 prints so and returns, and the next one
// still runs.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using Clock = std::chrono::steady_clock;

// On Linux ru_maxrss is in KiB and is a high-water mark that never falls. A growth between two
// calls therefore shows only what exceeds every earlier peak: a second load that needs no more
// memory than the first shows 0.
long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Bytes this process has read so far (read(2) and the like), from /proc.
long long BytesRead() {
  // Each line is a name ending in a colon and a number, so the loop reads them in pairs. Without
  // the file or the rchar line the result is -1.
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// Writes 36 symbols, then lets ftruncate extend the file to its full size. The rest is a hole that
// reads as zero bytes, so there is no line end anywhere and almost no disk space is used.
void HugeLoad(const fs::path& dir, int gib) {
  const fs::path path = dir / "huge.sdk";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string row = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The shift is done in off_t because 4 << 30 is 4294967296, too large for a 32-bit int.
  const off_t size = off_t{gib} << 30;
  if (fd < 0 || write(fd, row.data(), row.size()) != static_cast<ssize_t>(row.size()) || ftruncate(fd, size) != 0) {
    std::printf("huge load: cannot make %s\n", path.c_str());
    return;
  }
  close(fd);
  MemoryGrid grid;
  const long before = PeakRssKb();
  const long long readBefore = BytesRead();
  const auto start = Clock::now();
  const gridfile::LoadResult result = gridfile::Load(path.string(), grid);
  const double ms = Ms(Clock::now() - start);
  const long long read = BytesRead() - readBefore;
  const long after = PeakRssKb();
  fs::remove(path);
  std::printf("huge load: %d GiB, one line without end: status %d (%s), %d cells set, %.2f ms, %lld bytes read, "
              "peak RSS %ld KiB -> %ld KiB (growth %ld KiB)\n",
              gib, static_cast<int>(result.status),
              result.status == gridfile::LoadStatus::TooLarge ? "too large" : "not refused",
              kCellCount - grid.EmptyCells(), ms, read, before, after, after - before);
}

void RoundTrips(const fs::path& dir, int count) {
  const std::string path = (dir / "round.sdk").string();
  // A fixed seed gives the same grids on every run, so that failures can be reproduced.
  std::mt19937 random(36);
  int failures = 0;
  const long before = PeakRssKb();
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    MemoryGrid grid;
    for (int n = 1; n <= kCellCount; ++n) {
      // Picks 0 to 35 write a symbol and 36 to 47 leave the cell empty, so about a quarter of the
      // cells are empty.
      const unsigned pick = random() % 48;
      grid.WriteCellText(n, pick < 36 ? Symbols[pick] : '\0');
    }
    MemoryGrid back;
    // The order matters: the file is loaded only after a complete store, and its size is asked for
    // only once the texts agree.
    const bool ok = gridfile::Store(path, grid).status == gridfile::StoreStatus::Complete &&
                    gridfile::Load(path, back).status == gridfile::LoadStatus::Complete &&
                    back.ToText() == grid.ToText() && fs::file_size(path) == 1368;
    failures += !ok;
  }
  const double ms = Ms(Clock::now() - start);
  const long after = PeakRssKb();
  fs::remove(path);
  std::printf("round trips: %d store+load of random grids, %d failures, %.0f ms (%.3f ms each, fsync included), "
              "peak RSS %ld KiB -> %ld KiB\n",
              count, failures, ms, ms / count, before, after);
}

// A file that is missing or cannot be opened gives an empty string; KilledSaves relies on this.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts program, a path since posix_spawn does not search PATH, with its output and errors
// discarded. Returns -1 when it cannot start; otherwise the caller must waitpid the child.
pid_t Spawn(const std::string& program, std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Inserted before the pointers are collected, since an insertion moves the strings. args is a
  // copy, so the pointers stay valid through posix_spawn.
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return spawned ? pid : -1;
}

void Sdk36Runs(const std::string& sdk36, int count) {
  const std::string grid = std::string(MOSALIX_TEST_GRID_DIR) + "/singles-685.sdk";
  if (sdk36.empty() || !fs::exists(grid)) {
    std::printf("sdk36: not built, or no %s\n", grid.c_str());
    return;
  }
  std::vector<double> times;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    int status = 0;
    const auto start = Clock::now();
    const pid_t pid = Spawn(sdk36, {"run", grid});
    if (pid > 0) waitpid(pid, &status, 0);
    times.push_back(Ms(Clock::now() - start));
    failures += pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  std::sort(times.begin(), times.end());
  // With 20 runs the median is times[10], the upper of the two middle values.
  std::printf("sdk36 run singles-685.sdk: %d processes, %d failures, median %.1f ms, min %.1f ms, max %.1f ms\n",
              count, failures, times[times.size() / 2], times.front(), times.back());
}

// Saves over an existing file killed with SIGKILL at a moment drawn
// uniformly over a whole process's life (its median, measured first).
void KilledSaves(const std::string& sdk36, const fs::path& dir, int count) {
  const std::string grid = std::string(MOSALIX_TEST_GRID_DIR) + "/small-10.sdk";
  const std::string solution = ReadAll(std::string(MOSALIX_TEST_GRID_DIR) + "/small-10.solution.sdk");
  if (sdk36.empty() || solution.empty()) {
    std::printf("killed saves: no sdk36 or no sample grid\n");
    return;
  }
  const fs::path folder = dir / "kills";
  fs::create_directory(folder);
  const fs::path out = folder / "out.sdk";
  // Same length as a stored grid, so old and new are told apart by content, not size.
  const std::string old(1368, 'o');

  std::vector<double> lives;
  for (int i = 0; i < 20; ++i) {
    std::ofstream(out, std::ios::binary) << old;
    int status = 0;
    const auto start = Clock::now();
    const pid_t pid = Spawn(sdk36, {"run", grid, "-o", out.string()});
    if (pid > 0) waitpid(pid, &status, 0);
    lives.push_back(Ms(Clock::now() - start));
  }
  std::sort(lives.begin(), lives.end());
  const double life = lives[lives.size() / 2];

  std::mt19937 random(12);
  std::uniform_real_distribution<double> moment(0.0, life);
  int killed = 0, leftovers = 0, oldKept = 0, newWritten = 0, other = 0;
  for (int i = 0; i < count; ++i) {
    // Put back before every run, so that each save replaces a known old file.
    std::ofstream(out, std::ios::binary) << old;
    const pid_t pid = Spawn(sdk36, {"run", grid, "-o", out.string()});
    if (pid <= 0) continue;
    // The moment is in milliseconds and usleep takes microseconds: 3.2 becomes 3200.
    usleep(static_cast<useconds_t>(moment(random) * 1000));
    // A child that has already finished stays a zombie until waitpid, so its pid cannot have been
    // reused. The kill then changes nothing and WIFSIGNALED is false, which is why fewer may die
    // than were started.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    killed += WIFSIGNALED(status);
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind(".mosalix-", 0) == 0) {
        ++leftovers;
        // Removed at once, so that the next round does not count it again.
        fs::remove(entry.path());
      }
    }
    const std::string now = ReadAll(out);
    if (now == old) {
      ++oldKept;
    } else if (now == solution) {
      ++newWritten;
    } else {
      // Partial content lands here, and so does a missing target, which reads as empty.
      ++other;
    }
  }
  fs::remove_all(folder);
  std::printf("killed saves: %s, %d processes (median life %.1f ms), %d died by the kill; hidden files left: %d; "
              "target old %d, new %d, other %d\n",
              sdk36.c_str(), count, life, killed, leftovers, oldKept, newWritten, other);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SDK36_PATH
  std::string sdk36 = SDK36_PATH;
#else
  // Left empty unless --sdk36 names one; both sdk36 benches then print a notice and return.
  std::string sdk36;
#endif
  int kills = 200;
  int roundTrips = 10000;
  for (int i = 1; i < argc; ++i) {
    // An option given last, without its value, fails the i + 1 test and ends in the usage message.
    if (std::strcmp(argv[i], "--sdk36") == 0 && i + 1 < argc) {
      sdk36 = argv[++i];
    } else if (std::strcmp(argv[i], "--kills") == 0 && i + 1 < argc) {
      kills = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--round-trips") == 0 && i + 1 < argc) {
      roundTrips = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_files [--sdk36 PATH] [--round-trips N] [--kills N]\n");
      return 2;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "bench-files-XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself, so dir can be taken from it only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  HugeLoad(dir, 1);
  HugeLoad(dir, 4);
  // atoi turns text that is not a number into 0, which also skips this bench and its division by
  // count.
  if (roundTrips > 0) RoundTrips(dir, roundTrips);
  Sdk36Runs(sdk36, 20);
  KilledSaves(sdk36, dir, kills);
  fs::remove_all(dir);
  return 0;
}
