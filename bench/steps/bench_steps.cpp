// Hints and explanations, timed; and the measurement behind the bounds of
// the chains.
//
//   bench_steps [--seeds N] [--levels facile,moyen,...]
//       For each level, puzzles from seeds 1..N are made in-process as
//       "sdk36 generate --seed S --level L" makes them (the time of each is
//       printed). Each is then walked hint by hint as the window walks it: the
//       next step of the grid as it stands (the givens' solution known, the
//       struck candidates of the steps applied so far passed along), timed,
//       then applied, until the grid is full or the hint is a Search step.
//       Printed: the median, p90, p99 and maximum time of a next step over
//       all grids met, per level and in all; and the time of the whole
//       explanation of each puzzle (Explain), its median per level.
//   bench_steps --chain-bounds FILE...
//       For each pair of bounds (X-chain links, XY-chain cells), the grids
//       closed by the techniques of steps 1 to 4 with chains up to those
//       bounds: the cells left empty in all, the chains taken by length, and
//       the time of the last, stalled, search for a chain.
//   bench_steps --chains FIRST COUNT
//       "extrême" puzzles of seeds FIRST .. FIRST + COUNT - 1, made in-process
//       as "sdk36 generate --level extrême --seed S" makes them (the
//       tuning seeds are 1..20, the measured ones 101..120), each explained
//       to the end with the forcing chains: per puzzle the steps, the
//       chains by technique, whether a Search step was left (never, when
//       all is well) and the wall time of the whole explanation (with the
//       search at the first stall); over all, the next step at a stall of
//       steps 1 to 4 (the chain found there, FindChainStep) and the whole
//       explanation, median and worst. Run it on two cores (taskset).
//   bench_steps --stalls FILE... [-o DIR]
//       For each grid, the grids met at the stalls of steps 1 to 3 while it
//       is explained (its cells then, with nothing struck), and the technique
//       of step 4 that comes first on each; with -o, the first such grid of
//       each technique is written to DIR/<technique>.sdk, with its solution.
//
// Times are wall clock; the machine is shared, so run it under `nice` on a
// quiet machine and compare figures of one run only.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "expert.h"
#include "forcing.h"
#include "generator.h"
#include "gridfile.h"
#include "hint.h"
#include "memory_grid.h"

namespace {

using namespace mosalix;
using namespace mosalix::puzzle;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The calling thread's processor time, which the other processes of a
// shared machine do not inflate.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One timed next step: wall and processor seconds, and what it gave.
struct Timed {
  double wall = 0, cpu = 0;
  std::string what;
};

template <typename T>
T Quantile(std::vector<T> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: bench_steps [--seeds N] [--levels facile,moyen,difficile,expert,extrême]\n"
               "       bench_steps --chain-bounds FILE...\n"
               "       bench_steps --stalls FILE... [-o DIR]\n"
               "       bench_steps --chains FIRST COUNT\n");
  std::exit(2);
}

void Write(const std::string& path, const Cells& cells) {
  MemoryGrid grid;
  gridfile::FillCells(cells, grid);
  if (gridfile::Store(path, grid).status != gridfile::StoreStatus::Complete) {
    std::fprintf(stderr, "%s: not written\n", path.c_str());
    std::exit(1);
  }
}

Cells Load(const std::string& file) {
  gridfile::GridTexts texts{};
  const gridfile::LoadResult loaded = gridfile::ReadGridFile(file, texts);
  if (loaded.status != gridfile::LoadStatus::Complete) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), loaded.message.c_str());
    std::exit(1);
  }
  return texts;
}

void PrintTimes(const char* what, const std::vector<Timed>& timed) {
  if (timed.empty()) return;
  std::vector<double> wall, cpu;
  for (const Timed& t : timed) {
    wall.push_back(t.wall);
    cpu.push_back(t.cpu);
  }
  for (const auto& [name, times] : {std::pair{"wall", &wall}, std::pair{"cpu", &cpu}}) {
    std::printf("%-10s next step over %6zu grids, %-4s: median %7.3f ms  p90 %7.3f  p99 %7.3f  max %7.3f ms\n", what,
                times->size(), name, Quantile(*times, 0.5) * 1e3, Quantile(*times, 0.9) * 1e3,
                Quantile(*times, 0.99) * 1e3, *std::max_element(times->begin(), times->end()) * 1e3);
  }
  // The slowest by processor time, and what they gave.
  std::vector<Timed> slowest = timed;
  std::sort(slowest.begin(), slowest.end(), [](const Timed& a, const Timed& b) { return a.cpu > b.cpu; });
  for (std::size_t i = 0; i < std::min<std::size_t>(3, slowest.size()); ++i) {
    std::printf("           slow: %7.3f ms cpu, %7.3f ms wall: %s\n", slowest[i].cpu * 1e3, slowest[i].wall * 1e3,
                slowest[i].what.c_str());
  }
}

int Levels(int seeds, const std::vector<Level>& levels) {
  std::vector<Timed> all;
  for (Level level : levels) {
    std::vector<Timed> hints;
    std::vector<double> explanations, generation;
    for (int seed = 1; seed <= seeds; ++seed) {
      GenerateOptions options;
      options.level = level;
      options.seed = static_cast<std::uint64_t>(seed);
      Clock::time_point start = Clock::now();
      const std::optional<Puzzle> puzzle = Generate(options);
      generation.push_back(Since(start));

      Position position;
      position.givens = position.cells = puzzle->givens;
      HintOptions hintOptions;
      hintOptions.solution = &puzzle->solution;
      hintOptions.chains = false;  // steps 1 to 4 and the Search step, as timed since the start
      int steps = 0;
      for (;;) {
        start = Clock::now();
        const double cpu = ThreadSeconds();
        const Hint hint = NextHint(position, hintOptions);
        hints.push_back({Since(start), ThreadSeconds() - cpu, {}});
        if (hint.kind == HintKind::Step) {
          int empty = 0;
          for (char ch : position.cells) empty += ch == '\0';
          hints.back().what = std::string(TechniqueKey(hint.step.technique)) + ", " + std::to_string(empty) + " empty cells";
        }
        if (hint.kind != HintKind::Step || hint.step.technique == Technique::Search) break;
        ApplyStep(hint.step, position);
        ++steps;
      }
      start = Clock::now();
      ExplainOptions noChains;
      noChains.chains = false;
      const Explanation explanation = Explain(puzzle->givens, noChains);
      explanations.push_back(Since(start));
      std::printf("  %-9s seed %2d  generate %7.3f s  %4d hints walked  explain %7.3f s (%zu steps, %d left)\n",
                  LevelName(level), seed, generation.back(), steps, explanations.back(), explanation.steps.size(),
                  explanation.left);
      std::fflush(stdout);
    }
    PrintTimes(LevelName(level), hints);
    std::printf("%-10s explanation: median %.3f s  max %.3f s | generate: median %.3f s  max %.3f s\n\n",
                LevelName(level), Quantile(explanations, 0.5), *std::max_element(explanations.begin(), explanations.end()),
                Quantile(generation, 0.5), *std::max_element(generation.begin(), generation.end()));
    all.insert(all.end(), hints.begin(), hints.end());
  }
  PrintTimes("all", all);
  return 0;
}

// The techniques of step 4 with chains up to the bounds given, in their order.
std::optional<Step> ExpertStep(const Board& board, int links, int cells) {
  for (int size = 2; size <= 4; ++size) {
    if (auto step = FindFish(board, size)) return step;
  }
  if (auto step = FindXYWing(board)) return step;
  if (auto step = FindXYZWing(board)) return step;
  if (auto step = FindXChain(board, links)) return step;
  return FindXYChain(board, cells);
}

// Closes `grid` with the techniques of steps 1 to 3; at each stall, performs
// the step that `stall(board)` returns, or ends when it returns none. The
// board as it ends.
template <typename Stall>
std::unique_ptr<Board> Walk(const Cells& grid, Stall stall) {
  auto board = std::make_unique<Board>();
  board->Load(grid);
  Step step;
  Counts counts{};
  for (;;) {
    if (TakeStep(*board, step, counts, 3)) continue;
    if (board->Broken() || board->Solved()) return board;
    const std::optional<Step> found = stall(*board);
    if (!found) return board;
    board->Perform(*found);
  }
}

int ChainBounds(const std::vector<std::string>& files) {
  std::vector<Cells> grids;
  for (const std::string& file : files) grids.push_back(Load(file));
  const std::pair<int, int> bounds[] = {{3, 3}, {5, 4}, {7, 5}, {9, 6}, {11, 8}, {13, 10}, {15, 11}, {21, 14}, {41, 30}};
  for (const auto& [links, cells] : bounds) {
    int left = 0, unfinished = 0;
    std::map<int, int> xLengths, xyLengths;
    std::vector<double> stalls;
    for (const Cells& grid : grids) {
      const auto board = Walk(grid, [&](const Board& stalled) {
        const Clock::time_point start = Clock::now();
        std::optional<Step> found = ExpertStep(stalled, links, cells);
        if (!found) stalls.push_back(Since(start));
        if (found && found->technique == Technique::XChain) ++xLengths[static_cast<int>(found->chain.size()) - 1];
        if (found && found->technique == Technique::XYChain) ++xyLengths[static_cast<int>(found->chain.size())];
        return found;
      });
      left += board->EmptyCells();
      unfinished += board->EmptyCells() > 0;
    }
    std::printf("links %2d cells %2d | grids unfinished %2d of %zu, cells left %5d | stalled search of step 4: median %.3f ms",
                links, cells, unfinished, grids.size(), left, stalls.empty() ? 0 : Quantile(stalls, 0.5) * 1e3);
    std::printf(" | X-chains by links:");
    for (const auto& [length, n] : xLengths) std::printf(" %d:%d", length, n);
    std::printf(" | XY-chains by cells:");
    for (const auto& [length, n] : xyLengths) std::printf(" %d:%d", length, n);
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

int Stalls(const std::vector<std::string>& files, const std::string& out) {
  std::map<Technique, int> seen;
  for (const std::string& file : files) {
    const Cells grid = Load(file);
    const Rating rating = Rate(grid);
    Walk(grid, [&](const Board& stalled) {
      // The cells alone, as a grid file holds them, closed again by steps 1 to 3.
      const Cells cut = stalled.Texts();
      std::optional<Step> first;
      const auto fresh = Walk(cut, [&](const Board& again) {
        first = FindExpertStep(again);
        return std::nullopt;
      });
      if (first) {
        const int n = ++seen[first->technique];
        std::printf("%s: %d givens, first step 4: %s\n", file.c_str(), kCellCount - fresh->EmptyCells(),
                    TechniqueKey(first->technique));
        if (n == 1 && !out.empty() && rating.verdict == Verdict::One) {
          const std::string name = out + "/" + TechniqueKey(first->technique);
          Write(name + ".sdk", cut);
          Write(name + ".solution.sdk", rating.solution);
        }
      }
      return FindExpertStep(stalled);
    });
  }
  for (const auto& [technique, n] : seen) std::printf("%-14s %d\n", TechniqueKey(technique), n);
  return 0;
}

}  // namespace

// The processor time of the whole process, its threads included.
double ProcessSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int Chains(int first, int count) {
  std::vector<double> stalls, stallsCpu, explanations;
  int unfinished = 0;
  for (int seed = first; seed < first + count; ++seed) {
    GenerateOptions options;
    options.level = Level::Extreme;
    options.seed = static_cast<std::uint64_t>(seed);
    const std::optional<Puzzle> puzzle = Generate(options);
    // The next step at every stall of steps 1 to 4, timed.
    auto board = std::make_unique<Board>();
    board->Load(puzzle->givens);
    Step step;
    Counts counts{};
    std::vector<double> here;
    for (;;) {
      if (TakeStep(*board, step, counts)) continue;
      if (board->Solved() || board->Broken()) break;
      const Clock::time_point start = Clock::now();
      const double cpu = ProcessSeconds();
      std::optional<Step> found = FindChainStep(*board);
      here.push_back(Since(start));
      stallsCpu.push_back(ProcessSeconds() - cpu);
      if (!found) break;
      board->Perform(*found);
      ++counts[static_cast<int>(found->technique)];
    }
    stalls.insert(stalls.end(), here.begin(), here.end());
    ExplainOptions explain;
    explain.chains = true;
    const Clock::time_point start = Clock::now();
    const Explanation e = Explain(puzzle->givens, explain);
    explanations.push_back(Since(start));
    const bool solved = e.verdict == Verdict::One && e.left == 0 && e.counts[static_cast<int>(Technique::Search)] == 0 &&
                        e.reached == puzzle->solution;
    unfinished += !solved;
    std::printf("seed %3d: %4zu steps, %s, stalls %3zu (median %.3f s, max %.3f s), explain %.2f s |", seed, e.steps.size(),
                solved ? "to the end" : "NOT FINISHED", here.size(), here.empty() ? 0 : Quantile(here, 0.5),
                here.empty() ? 0 : *std::max_element(here.begin(), here.end()), explanations.back());
    for (int t = static_cast<int>(Technique::ContradictionChain); t < kTechniqueCount; ++t) {
      if (e.counts[t] > 0) std::printf(" %s %d", TechniqueKey(static_cast<Technique>(t)), e.counts[t]);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("%d of %d explained to the end; next step at a stall over %zu stalls: median %.3f s, p99 %.3f s, max %.3f s "
              "(processor time of all threads: median %.3f s, max %.3f s); explanation: median %.2f s, max %.2f s\n",
              count - unfinished, count, stalls.size(), Quantile(stalls, 0.5), Quantile(stalls, 0.99),
              *std::max_element(stalls.begin(), stalls.end()), Quantile(stallsCpu, 0.5),
              *std::max_element(stallsCpu.begin(), stallsCpu.end()), Quantile(explanations, 0.5),
              *std::max_element(explanations.begin(), explanations.end()));
  return unfinished == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  int seeds = 20;
  std::vector<Level> levels{Level::Facile, Level::Moyen, Level::Difficile, Level::Expert, Level::Extreme};
  std::string mode, out;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--seeds") {
      seeds = std::atoi(value().c_str());
      if (seeds < 1) Usage();
    } else if (a == "--levels") {
      levels.clear();
      const std::string list = value() + ",";
      for (std::size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
        const std::optional<Level> level = ParseLevel(list.substr(start, comma - start));
        if (!level) Usage();
        levels.push_back(*level);
      }
    } else if (a == "--chain-bounds" || a == "--stalls") {
      mode = a;
    } else if (a == "--chains") {
      const int first = std::atoi(value().c_str()), count = std::atoi(value().c_str());
      if (first < 0 || count < 1) Usage();
      return Chains(first, count);
    } else if (a == "-o") {
      out = value();
    } else if (!a.empty() && a[0] != '-' && !mode.empty()) {
      files.push_back(a);
    } else {
      Usage();
    }
  }
  if (mode == "--chain-bounds") return files.empty() ? (Usage(), 2) : ChainBounds(files);
  if (mode == "--stalls") return files.empty() ? (Usage(), 2) : Stalls(files, out);
  return Levels(seeds, levels);
}
