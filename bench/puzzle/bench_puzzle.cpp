// The generator and the rating, timed.
//
// For each level, puzzles from seeds 1..N (or S..S+N-1) are made in-process, as "sdk36
// generate --seed S --level L" makes them, without and with --minimal; per
// set, the median, spread and maximum of the time per puzzle (wall clock and
// the process's CPU time: the machine is shared, and CPU time is what the
// load does not inflate), the median, least and most givens, and how the
// givens are spread over the symbols (the standard deviation of their number
// per symbol, the puzzles with a symbol without any given), and the pace of
// their solve (Pace: the placements available at the start, the fewest
// along the solve; median and least). Then the rating
// of every grid of the bench folder that has one solution (the median of five
// runs per grid).
//
// With --removals B, each puzzle's givens are then tried one by one with the
// complete solver (B conflicts each, on every core): how many of them could
// go with the solution still the only one, whatever the techniques. Few
// means the puzzle is close to minimal as a puzzle, not only for its level:
// no harder technique could take it much sparser.
//
//   bench_puzzle [--seeds N] [--minimal-seeds M] [--first-seed S] [--levels facile,moyen,...]
//                [--symmetry none|rotation|mirror] [--rounds R] [--removals B]
//                [--no-default] [--no-minimal] [--no-rate] [--grids DIR]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "generator.h"
#include "gridfile.h"
#include "rating.h"
#include "search.h"
#include "spread.h"

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using namespace mosalix::puzzle;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time used by all threads of this process. The value means something only as a
// difference of two calls.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Takes a copy, so the caller's order is kept. An even count averages the two middle values, and
// for int the half is dropped: 700 and 703 give 701. The values must not be empty; Parse ensures
// this by refusing seed counts below 1.
template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Picks the nearest actual value, without interpolating. For 20 values, q = 0.1 gives 1.9 + 0.5,
// cut to index 2, and q = 0.9 gives 17.1 + 0.5, cut to index 17. Needs at least one value.
template <typename T>
T Quantile(std::vector<T> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

struct Options {
  int seeds = 20;
  int firstSeed = 1;  // the seeds are firstSeed, firstSeed + 1, ...
  int minimalSeeds = 20;
  std::vector<Level> levels{Level::Facile, Level::Moyen, Level::Difficile, Level::Expert, Level::Extreme};
  bool defaults = true;
  bool minimal = true;
  bool rate = true;
  std::string grids = MOSALIX_BENCH_GRID_DIR;
  Symmetry symmetry = Symmetry::None;
  int rounds = -1;  // the generator's own number
  std::uint64_t removals = 0;  // the conflicts of each removal tried; 0: none tried
};

void Usage() {
  std::fprintf(stderr,
               "usage: bench_puzzle [--seeds N] [--minimal-seeds M] [--first-seed S]\n"
               "                    [--levels facile,moyen,difficile,expert,extrême]\n"
               "                    [--symmetry none|rotation|mirror] [--rounds R] [--removals B]\n"
               "                    [--no-default] [--no-minimal] [--no-rate] [--grids DIR]\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--seeds") {
      o.seeds = std::atoi(value().c_str());
    } else if (a == "--first-seed") {
      o.firstSeed = std::atoi(value().c_str());
    } else if (a == "--minimal-seeds") {
      o.minimalSeeds = std::atoi(value().c_str());
    } else if (a == "--levels") {
      o.levels.clear();
      std::string list = value() + ",";
      for (std::size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
        const std::optional<Level> level = ParseLevel(list.substr(start, comma - start));
        if (!level) Usage();
        o.levels.push_back(*level);
      }
    } else if (a == "--symmetry") {
      const std::optional<Symmetry> symmetry = ParseSymmetry(value());
      if (!symmetry) Usage();
      o.symmetry = *symmetry;
    } else if (a == "--rounds") {
      o.rounds = std::atoi(value().c_str());
    } else if (a == "--removals") {
      o.removals = std::strtoull(value().c_str(), nullptr, 10);
    } else if (a == "--no-default") {
      o.defaults = false;
    } else if (a == "--no-minimal") {
      o.minimal = false;
    } else if (a == "--no-rate") {
      o.rate = false;
    } else if (a == "--grids") {
      o.grids = value();
    } else {
      Usage();
    }
  }
  if (o.seeds < 1 || o.minimalSeeds < 1 || o.firstSeed < 1) Usage();
  return o;
}

struct Removals {
  int one = 0;        // givens without which the solution stays the only one
  int undecided = 0;  // the search ran out of its budget
};

// Each given of `puzzle` taken away in turn (the others kept): does the grid
// keep `solution` as its only solution? On every core.
Removals TryRemovals(const Cells& puzzle, const Cells& solution, std::uint64_t budget) {
  std::vector<int> givens;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (puzzle[cell] != '\0') givens.push_back(cell);
  }
  Removals r;
  for (const search::Verdict verdict : RemovalVerdicts(puzzle, solution, givens, Symmetry::None, budget, 0)) {
    if (verdict == search::Verdict::One) ++r.one;
    if (verdict == search::Verdict::Undecided) ++r.undecided;
  }
  return r;
}

void Generation(Level level, bool minimal, int seeds, const Options& o) {
  std::vector<double> wall, cpu, deviations;
  std::vector<int> givens, removable, starts, fewests;
  int extraGrids = 0, lacking = 0;
  for (int seed = o.firstSeed; seed < o.firstSeed + seeds; ++seed) {
    GenerateOptions options;
    options.level = level;
    options.minimal = minimal;
    options.symmetry = o.symmetry;
    options.reduceRounds = o.rounds;
    options.seed = static_cast<std::uint64_t>(seed);
    const Clock::time_point start = Clock::now();
    const double cpuStart = CpuSeconds();
    const std::optional<Puzzle> puzzle = Generate(options);
    cpu.push_back(CpuSeconds() - cpuStart);
    wall.push_back(Since(start));
    givens.push_back(puzzle->rating.givens);
    const GivenSpread spread = SpreadOf(puzzle->givens);
    deviations.push_back(spread.symbolDeviation);
    lacking += spread.symbolsWithout > 0;
    extraGrids += puzzle->fullGrids - 1;
    starts.push_back(puzzle->rating.pace.start);
    fewests.push_back(puzzle->rating.pace.fewest);
    std::printf("  seed %2d  %8.3f s wall  %8.3f s cpu  %4d givens  start %3d fewest %3d  per symbol %2d-%2d sd %4.2f"
                "  per row %2d-%2d  column %2d-%2d  box %2d-%2d%s\n",
                seed, wall.back(), cpu.back(), givens.back(), starts.back(), fewests.back(), spread.symbols.min,
                spread.symbols.max,
                spread.symbolDeviation, spread.rows.min, spread.rows.max, spread.columns.min, spread.columns.max,
                spread.boxes.min, spread.boxes.max, puzzle->fullGrids > 1 ? "  (more than one full grid)" : "");
    if (o.removals > 0) {
      const Removals r = TryRemovals(puzzle->givens, puzzle->solution, o.removals);
      removable.push_back(r.one);
      std::printf("           %d of the %d givens can go, the solution staying the only one (%d undecided)\n", r.one,
                  givens.back(), r.undecided);
    }
    std::fflush(stdout);
  }
  std::printf("%-10s %-9s %2d seeds | wall s: median %7.3f  p90 %7.3f  max %7.3f | cpu s: median %7.3f  max %7.3f"
              " | givens: median %d  min %d  max %d | symbol sd: median %.2f  max %.2f | with a symbol missing %d"
              " | extra full grids %d\n\n",
              LevelName(level), minimal ? "minimal" : "default", seeds, Median(wall), Quantile(wall, 0.9),
              *std::max_element(wall.begin(), wall.end()), Median(cpu), *std::max_element(cpu.begin(), cpu.end()),
              Median(givens), *std::min_element(givens.begin(), givens.end()),
              *std::max_element(givens.begin(), givens.end()), Median(deviations),
              *std::max_element(deviations.begin(), deviations.end()), lacking, extraGrids);
  std::printf("%-10s %-9s placements available at the start: median %d  min %d | the fewest along the solve:"
              " median %d  min %d\n\n",
              LevelName(level), minimal ? "minimal" : "default", Median(starts),
              *std::min_element(starts.begin(), starts.end()), Median(fewests),
              *std::min_element(fewests.begin(), fewests.end()));
  if (!removable.empty()) {
    std::printf("%-10s %-9s givens that can go, the solution staying the only one: median %d  min %d  max %d\n\n",
                LevelName(level), minimal ? "minimal" : "default", Median(removable),
                *std::min_element(removable.begin(), removable.end()),
                *std::max_element(removable.begin(), removable.end()));
  }
  std::fflush(stdout);
}

void RateBench(const std::string& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".sdk" && name.find(".solution.") == std::string::npos) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  double worst = 0;
  std::printf("rate, one-solution grids of %s (median of 5 runs, wall clock):\n", folder.c_str());
  for (const fs::path& file : files) {
    gridfile::GridTexts texts{};
    if (gridfile::ReadGridFile(file.string(), texts).status != gridfile::LoadStatus::Complete) continue;
    // The verdict first (a grid whose verdict is not known within a minute
    // is left out): only one-solution grids count.
    search::Limits limits;
    limits.seconds = 60;
    const Rating first = Rate(texts, limits);
    if (first.verdict != Verdict::One) {
      std::printf("  %-22s %s, skipped\n", file.filename().string().c_str(),
                  first.verdict == Verdict::Undecided ? "undecided within 60 s" : "not one solution");
      continue;
    }
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
      const Clock::time_point start = Clock::now();
      const Rating rating = Rate(texts);
      times.push_back(Since(start));
      if (rating.level != first.level) std::printf("  level changed between runs!\n");
    }
    const double median = Median(times);
    worst = std::max(worst, median);
    std::printf("  %-22s %-9s %8.2f ms  (min %.2f, max %.2f)\n", file.filename().string().c_str(),
                LevelName(first.level), median * 1e3, *std::min_element(times.begin(), times.end()) * 1e3,
                *std::max_element(times.begin(), times.end()) * 1e3);
  }
  std::printf("rate: slowest median %.2f ms\n", worst * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  if (options.defaults) {
    for (Level level : options.levels) Generation(level, false, options.seeds, options);
  }
  if (options.minimal) {
    for (Level level : options.levels) Generation(level, true, options.minimalSeeds, options);
  }
  if (options.rate) RateBench(options.grids);
  return 0;
}
