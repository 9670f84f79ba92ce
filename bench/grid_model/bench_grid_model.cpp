// Cost of what every pointer movement and every typed symbol does: a rebuild of
// the free tables from the 1296 cells, then the candidates of one cell, here
// through the in-memory grid. Also counts the heap blocks taken meanwhile, and
// times a whole solution run without its pauses.
//
// Usage: bench_grid_model [calls]   (default 100000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "free_tables.h"
#include "geometry.h"
#include "memory_grid.h"
#include "solver.h"

namespace {
unsigned long long g_allocations = 0;
}

// Every global allocation of the process goes through here and is counted.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using namespace mosalix;

MemoryGrid LoadGrid(const char* name) {
  const std::string path = std::string(MOSALIX_BENCH_GRID_DIR) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(2);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return MemoryGrid::FromText(text.str());
}

struct Figures {
  double median, p90, max;
};

Figures Summarise(std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) { return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))]; };
  return {at(0.5), at(0.9), us.back()};
}

volatile std::size_t g_sink;  // keeps the candidates from being optimised away

// BuildFreeTables then CellCandidates(cell), timed call by call.
void HoverCost(const char* label, const MemoryGrid& grid, int cell, int calls) {
  BuildFreeTables(grid);  // the strings get their 36 characters once
  std::vector<double> us(static_cast<std::size_t>(calls));

  const unsigned long long before = g_allocations;
  for (int i = 0; i < calls; ++i) {
    const auto t0 = Clock::now();
    BuildFreeTables(grid);
    const std::string cand = CellCandidates(cell);
    const auto t1 = Clock::now();
    g_sink = cand.size();
    us[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
  }
  const unsigned long long hoverAllocations = g_allocations - before;

  const unsigned long long beforeRebuilds = g_allocations;
  for (int i = 0; i < calls; ++i) BuildFreeTables(grid);
  const unsigned long long rebuildAllocations = g_allocations - beforeRebuilds;

  BuildFreeTables(grid);
  const std::size_t candidates = CellCandidates(cell).size();
  const Figures f = Summarise(us);
  std::printf("%-16s cell %4d (%2zu candidates): rebuild + CommonFree median %.2f us, p90 %.2f us, max %.1f us "
              "over %d calls\n",
              label, cell, candidates, f.median, f.p90, f.max, calls);
  std::printf("%-16s heap blocks: %llu in %d rebuilds alone, %llu in %d rebuild + CommonFree calls\n", label,
              rebuildAllocations, calls, hoverAllocations, calls);
  std::printf("%-16s target under 20 us (median): %s\n", label, f.median < 20.0 ? "met" : "NOT MET");
}

void SolutionRunCost(int runs) {
  const MemoryGrid start = LoadGrid("singles-685.sdk");
  std::vector<double> ms;
  int empty = 0, pauses = 0;
  for (int i = 0; i < runs; ++i) {
    MemoryGrid grid = start;  // Pause only counts here: no sleeping
    const auto t0 = Clock::now();
    SolutionRun(grid);
    const auto t1 = Clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    empty = grid.EmptyCells();
    pauses = grid.pauses;
  }
  const Figures f = Summarise(ms);
  std::printf("SolutionRun on singles-685.sdk without pauses: median %.2f ms, p90 %.2f ms over %d runs "
              "(%d placements, %d cells left empty)\n",
              f.median, f.p90, runs, pauses, empty);
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const MemoryGrid empty;
  const MemoryGrid singles = LoadGrid("singles-685.sdk");
  int firstEmpty = 1;
  while (singles.ReadCellText(firstEmpty) != '\0') ++firstEmpty;

  HoverCost("empty grid", empty, CellNumber(17, 18), calls);
  HoverCost("singles-685.sdk", singles, firstEmpty, calls);
  SolutionRunCost(20);
  return 0;
}
