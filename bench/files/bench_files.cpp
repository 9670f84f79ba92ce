// Prints:
// - the peak memory growth and time of loading a 1 GiB file without a line
//   end (made sparse in the temporary folder, removed afterwards);
// - 10,000 store/load round trips of random grids: failures, time, memory;
// - the median wall time of 20 whole `sdk36 run singles-685.sdk` processes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gridfile.h"
#include "memory_grid.h"
#include "symbols.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using Clock = std::chrono::steady_clock;

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void HugeLoad(const fs::path& dir) {
  const fs::path path = dir / "huge.sdk";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string row = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const off_t size = off_t{1} << 30;
  if (fd < 0 || write(fd, row.data(), row.size()) != static_cast<ssize_t>(row.size()) || ftruncate(fd, size) != 0) {
    std::printf("huge load: cannot make %s\n", path.c_str());
    return;
  }
  close(fd);
  MemoryGrid grid;
  const long before = PeakRssKb();
  const auto start = Clock::now();
  const gridfile::LoadResult result = gridfile::Load(path.string(), grid);
  const double ms = Ms(Clock::now() - start);
  const long after = PeakRssKb();
  fs::remove(path);
  std::printf("huge load: 1 GiB, one line without end: status %d, %d cells set, %.0f ms (%.2f GiB/s), "
              "peak RSS %ld KiB -> %ld KiB (growth %ld KiB)\n",
              static_cast<int>(result.status), kCellCount - grid.EmptyCells(), ms, 1000.0 / ms, before, after,
              after - before);
}

void RoundTrips(const fs::path& dir, int count) {
  const std::string path = (dir / "round.sdk").string();
  std::mt19937 random(36);
  int failures = 0;
  const long before = PeakRssKb();
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    MemoryGrid grid;
    for (int n = 1; n <= kCellCount; ++n) {
      const unsigned pick = random() % 48;
      grid.WriteCellText(n, pick < 36 ? Symbols[pick] : '\0');
    }
    MemoryGrid back;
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

void Sdk36Runs(int count) {
#ifdef SDK36_PATH
  const std::string grid = std::string(GRIDS_DIR) + "/singles-685.sdk";
  if (!fs::exists(grid)) {
    std::printf("sdk36: no %s\n", grid.c_str());
    return;
  }
  std::vector<double> times;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = SDK36_PATH, run = "run", file = grid;
    char* argv[] = {program.data(), run.data(), file.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    const auto start = Clock::now();
    const bool spawned = posix_spawn(&pid, SDK36_PATH, &actions, nullptr, argv, environ) == 0;
    if (spawned) waitpid(pid, &status, 0);
    times.push_back(Ms(Clock::now() - start));
    posix_spawn_file_actions_destroy(&actions);
    failures += !spawned || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  std::sort(times.begin(), times.end());
  std::printf("sdk36 run singles-685.sdk: %d processes, %d failures, median %.1f ms, min %.1f ms, max %.1f ms\n",
              count, failures, times[times.size() / 2], times.front(), times.back());
#else
  (void)count;
  std::printf("sdk36: not built\n");
#endif
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "bench-files-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  HugeLoad(dir);
  RoundTrips(dir, 10000);
  Sdk36Runs(20);
  fs::remove_all(dir);
  return 0;
}
