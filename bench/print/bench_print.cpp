// Prints the figures of the printed booklet:
// - in this process: composing and writing the PDF of 50 generated puzzles
//   (facile, moyen and difficile in turn, seeds 1 to 50) with their
//   solutions, and of a single page; median and slowest of several runs,
//   with the PDF's size and pages;
// - as whole processes, when sdk36 is built: `sdk36 pdf` of the same 50
//   grid files with --solutions, and of one, wall and processor time
//   (loading the grids, rating them, loading Qt, writing the file).
// Options: --runs N (default 9); --sdk36 PATH runs that sdk36.
// Runs on Qt's offscreen platform: no display is needed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compose.h"
#include "generator.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "pdf.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  std::vector<double> wall, cpu;  // ms
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

double CpuMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Writes the booklet `runs` times; the last PDF's size in `bytes`.
Figures Time(const std::vector<booklet::Entry>& entries, bool solutions, int runs, std::size_t& bytes, int& pages) {
  Figures figures;
  for (int i = 0; i < runs; ++i) {
    const double cpu = CpuMs(RUSAGE_SELF);
    const Clock::time_point start = Clock::now();
    const booklet::Booklet book = booklet::Compose(entries, booklet::kDefaultTitle, booklet::Paper::A4, solutions);
    std::string pdf;
    if (!print::PdfBytes(book, pdf)) {
      std::fprintf(stderr, "the PDF could not be written\n");
      std::exit(1);
    }
    figures.wall.push_back(Ms(Clock::now() - start));
    figures.cpu.push_back(CpuMs(RUSAGE_SELF) - cpu);
    bytes = pdf.size();
    pages = booklet::PageCount(book);
  }
  return figures;
}

// Runs `args` as a process `runs` times, its output to /dev/null.
Figures Spawn(const std::vector<std::string>& args, int runs) {
  Figures figures;
  for (int i = 0; i < runs; ++i) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double cpu = CpuMs(RUSAGE_CHILDREN);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "cannot start %s\n", argv[0]);
      std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    figures.wall.push_back(Ms(Clock::now() - start));
    figures.cpu.push_back(CpuMs(RUSAGE_CHILDREN) - cpu);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
      std::exit(1);
    }
  }
  return figures;
}

void Show(const char* what, const Figures& f) {
  std::printf("%-58s wall median %8.1f ms, max %8.1f; processor median %8.1f ms\n", what, Median(f.wall), Max(f.wall),
              Median(f.cpu));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  std::string sdk36;
#ifdef SDK36_PATH
  sdk36 = SDK36_PATH;
#endif
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--sdk36") == 0 && i + 1 < argc) {
      sdk36 = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench_print [--runs N] [--sdk36 PATH]\n");
      return 2;
    }
  }
  static char name[] = "bench_print", option[] = "-platform", platform[] = "offscreen";
  static char* qtArgv[] = {name, option, platform, nullptr};
  int qtArgc = 3;
  QGuiApplication application(qtArgc, qtArgv);

  // The puzzles, made once (not timed).
  const Clock::time_point made = Clock::now();
  std::vector<booklet::Entry> entries;
  const puzzle::Level levels[] = {puzzle::Level::Facile, puzzle::Level::Moyen, puzzle::Level::Difficile};
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    puzzle::GenerateOptions options;
    options.level = levels[(seed - 1) % 3];
    options.seed = seed;
    const std::optional<puzzle::Puzzle> puzzle = puzzle::Generate(options);
    booklet::Entry entry;
    entry.grid = booklet::AllGivens(puzzle->givens);
    entry.rating = puzzle->rating;
    entry.seed = seed;
    entries.push_back(entry);
  }
  std::printf("50 puzzles made in %.1f s (not counted)\n", Ms(Clock::now() - made) / 1e3);

  std::size_t bytes = 0;
  int pages = 0;
  Show("booklet of 50 puzzles with solutions, in process", Time(entries, true, runs, bytes, pages));
  std::printf("  %d pages, %zu bytes (%.2f MiB)\n", pages, bytes, bytes / 1048576.0);
  Show("a single page (one puzzle), in process", Time({entries[1]}, false, runs * 3, bytes, pages));
  std::printf("  %d page, %zu bytes\n", pages, bytes);

  if (sdk36.empty()) return 0;
  const fs::path dir = fs::temp_directory_path() / ("bench-print-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<std::string> all{sdk36, "pdf"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    MemoryGrid grid;
    gridfile::FillCells(entries[i].grid.symbols, grid);
    const std::string path = (dir / ("grille-" + std::to_string(i + 1) + ".sdk")).string();
    if (gridfile::Store(path, grid).status != gridfile::StoreStatus::Complete) return 1;
    all.push_back(path);
  }
  const std::string out = (dir / "livret.pdf").string();
  std::vector<std::string> one{sdk36, "pdf", all[3], "-o", out};
  all.insert(all.end(), {"--solutions", "-o", out});
  Show("sdk36 pdf, 50 grid files --solutions, whole process", Spawn(all, runs));
  std::printf("  %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(out)));
  Show("sdk36 pdf, one grid file, whole process", Spawn(one, runs * 2));
  fs::remove_all(dir);
  return 0;
}
