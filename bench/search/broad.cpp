#include "broad.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "generator.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "random.h"
#include "singles.h"
#include "symbols.h"

namespace mosalix::bench {
namespace {

namespace fs = std::filesystem;
using search::Verdict;

// Percent of a full grid's cells that a random grid keeps, by class.
struct RandomClass {
  std::string_view name;
  int percent;
};
constexpr RandomClass kRandomClasses[] = {{"k30", 30}, {"k40", 40}, {"k45", 45}, {"k50", 50}, {"k55", 55}};

// Undecided searches after which a dig ends.
constexpr int kDigUndecided = 20;
// Full grids drawn at most for one near-minimal puzzle.
constexpr int kDigGrids = 8;
// The conflicts of the fresh starts that look for a second solution before
// the search with the whole budget.
constexpr std::uint64_t kQuickBudget = 5000;

// Budget of the search that tells that a changed singles puzzle has no
// solution (most are refuted by the singles alone).
constexpr std::uint64_t kNoneBudget = 200000;

std::uint64_t Hash(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char ch : text) {
    h ^= static_cast<unsigned char>(ch);
    h *= 0x100000001b3ull;
  }
  return h;
}

// The source of every draw of grid `index` of class `cls`.
puzzle::Random GridRandom(std::string_view cls, int index) {
  std::uint64_t state = Hash(cls) ^ static_cast<std::uint64_t>(index);
  return puzzle::Random(puzzle::SplitMix64(state));
}

std::vector<int> Shuffled(puzzle::Random& rng, const std::vector<int>& cells) {
  std::vector<int> order = cells;
  rng.Shuffle(order.data(), order.size());
  return order;
}

std::vector<int> AllCells() {
  std::vector<int> cells(kCellCount);
  for (int i = 0; i < kCellCount; ++i) cells[static_cast<std::size_t>(i)] = i;
  return cells;
}

std::vector<int> GivenCells(const Cells& cells) {
  std::vector<int> given;
  for (int i = 0; i < kCellCount; ++i) {
    if (cells[static_cast<std::size_t>(i)] != '\0') given.push_back(i);
  }
  return given;
}

// The symbols that cell i could hold instead of its given without clashing
// with another given of its row, column or box.
std::vector<int> OtherSymbols(const Cells& cells, int i) {
  const int n = i + 1, row = RowOf(n), column = ColumnOf(n), box = BoxOfNumber(n);
  std::uint64_t held = 0;
  for (int j = 0; j < kCellCount; ++j) {
    const char ch = cells[static_cast<std::size_t>(j)];
    const int m = j + 1;
    if (ch == '\0' || j == i || (RowOf(m) != row && ColumnOf(m) != column && BoxOfNumber(m) != box)) continue;
    held |= std::uint64_t{1} << (SymbolIndex(ch) - 1);
  }
  held |= std::uint64_t{1} << (SymbolIndex(cells[static_cast<std::size_t>(i)]) - 1);
  std::vector<int> symbols;
  for (int s = 0; s < kSymbolCount; ++s) {
    if ((held >> s & 1) == 0) symbols.push_back(s);
  }
  return symbols;
}

// `cells` with one given, in a random order of the givens, changed to a
// random symbol that clashes with no other given; `accept` may refuse the
// result, and the next given is tried. Nothing when every change is refused.
template <typename Accept>
std::optional<Cells> ChangeOneGiven(puzzle::Random& rng, const Cells& cells, Accept accept) {
  for (int i : Shuffled(rng, GivenCells(cells))) {
    const std::vector<int> symbols = OtherSymbols(cells, i);
    if (symbols.empty()) continue;
    Cells changed = cells;
    changed[static_cast<std::size_t>(i)] = IndexSymbolChar(symbols[rng.Below(symbols.size())]);
    if (accept(changed)) return changed;
  }
  return std::nullopt;
}

// The full grid emptied, cells in `order`, while naked and hidden singles
// still finish it.
Cells DigSingles(const Cells& full, const std::vector<int>& order) {
  Cells puzzle = full;
  search::SinglesGrid singles;
  for (int i : order) {
    Cells trial = puzzle;
    trial[static_cast<std::size_t>(i)] = '\0';
    if (search::PlaceSingles(trial, singles) == search::SinglesResult::Solved) puzzle = trial;
  }
  return puzzle;
}

// `start`, a puzzle whose solution is `full`, emptied further, its givens in
// `order`, while the complete solver proves within `budget` conflicts that
// `full` stays the only solution: a given whose removal lets a second
// solution in, or that the search cannot decide, stays. Each given is tried
// once (one that lets a second solution in keeps doing so as others go).
// The dig ends after kDigUndecided undecided searches: the puzzle is then
// where nearly every removal is undecided, and each costs the whole budget.
template <typename Progress>
Cells DigWithOracle(const Cells& start, const Cells& full, const std::vector<int>& order, std::uint64_t budget,
                    MakeStats& stats, Progress progress) {
  Cells puzzle = start;
  int tried = 0;
  for (int i : order) {
    if (stats.oracleUndecided == kDigUndecided) break;
    if (puzzle[static_cast<std::size_t>(i)] == '\0') continue;
    if (++tried % 50 == 0) progress(CountGivens(puzzle), tried);
    Cells trial = puzzle;
    trial[static_cast<std::size_t>(i)] = '\0';
    // A swap of two symbols shows a second solution in microseconds for about one removal in ten.
    if (search::SwapNeighbour(trial, full)) continue;
    // Fresh starts first, which find a second solution soonest; then one
    // search with the whole budget, which keeps what it learns for a proof.
    search::Limits limits;
    limits.conflicts = kQuickBudget;
    search::OtherOutcome other = search::FindOtherSolution(trial, full, limits, search::OtherSearch::FreshStarts);
    stats.conflicts += other.stats.conflicts;
    if (other.verdict == Verdict::Undecided) {
      limits.conflicts = budget;
      other = search::FindOtherSolution(trial, full, limits, search::OtherSearch::OneSearch);
      stats.conflicts += other.stats.conflicts;
    }
    ++stats.oracleCalls;
    if (other.verdict == Verdict::Undecided) ++stats.oracleUndecided;
    if (other.verdict == Verdict::One) {
      puzzle = trial;
      ++stats.removed;
    }
  }
  return puzzle;
}

// The near-minimal puzzle of index `index` that a derived grid of that index starts from: the
// cell-order dig for indices 0, 1 (mod 4), the symbol-order dig for 2, 3, so that both parts get both.
std::string_view MinimalBase(int index) { return index % 4 < 2 ? "min-cells" : "min-symbols"; }

}  // namespace

const std::vector<GridClass>& BroadClasses() {
  static const std::vector<GridClass> classes = {
      {"singles", "a random full grid emptied in a random order of the cells while naked and hidden singles finish it"},
      {"none",
       "a singles puzzle of its own with one given changed to a symbol no other given of its units holds, "
       "kept when the complete solver finds no solution"},
      {"min-cells",
       "a random full grid emptied in a random order of the cells while singles finish it, then its "
       "givens in the same order while the complete solver proves the solution unique within the dig "
       "budget (each given tried once; the dig ends after 20 undecided searches; a full grid whose dig lets no given "
       "go "
       "is drawn again)"},
      {"min-symbols", "the same in a random order of the symbols, cells at random within a symbol"},
      {"open", "a min-cells (index 0, 1 mod 4) or min-symbols (2, 3 mod 4) puzzle with one given, at random, removed"},
      {"changed", "the same puzzle with one given, at random, changed to a symbol no other given of its units holds"},
      {"k30", "a random full grid, 30 % of its cells kept at random (389 givens)"},
      {"k40", "40 % kept (518 givens)"},
      {"k45", "45 % kept (583 givens)"},
      {"k50", "50 % kept (648 givens)"},
      {"k55", "55 % kept (713 givens)"},
      {"k50-changed", "a 50 % grid of its own with one given changed to a symbol no other given of its units holds"},
  };
  return classes;
}

const GridClass* FindClass(std::string_view name) {
  for (const GridClass& c : BroadClasses()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::string GridName(std::string_view cls, int index) {
  char number[16];
  std::snprintf(number, sizeof number, "-%02d", index);
  return std::string(cls) + number;
}

std::uint64_t Fingerprint(const Cells& cells) { return Hash(std::string_view(cells.data(), cells.size())); }

int CountGivens(const Cells& cells) {
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](char ch) { return ch != '\0'; }));
}

std::optional<Cells> ReadSdk(const fs::path& path) {
  gridfile::GridTexts texts{};
  if (gridfile::ReadGridFile(path.string(), texts).status != gridfile::LoadStatus::Complete) return std::nullopt;
  Cells cells{};
  std::copy(texts.begin(), texts.end(), cells.begin());
  return cells;
}

void WriteSdk(const fs::path& path, const Cells& cells) {
  MemoryGrid grid;
  gridfile::FillCells(cells, grid);
  const fs::path temporary = path.string() + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary);
    out << gridfile::GridFileText(grid);
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

BroadCache::BroadCache(fs::path folder, std::uint64_t digBudget)
    : folder_(std::move(folder) / ("grids-dig" + std::to_string(digBudget))), digBudget_(digBudget) {
  fs::create_directories(folder_);
}

bool BroadCache::Has(std::string_view cls, int index) const {
  return fs::exists(folder_ / (GridName(cls, index) + ".sdk"));
}

bool BroadCache::NeedsDig(std::string_view cls, int index) const {
  if (Has(cls, index)) return false;
  if (cls == "min-cells" || cls == "min-symbols") return true;
  if (cls == "open" || cls == "changed") return !Has(MinimalBase(index), index);
  return false;
}

std::optional<BroadGrid> BroadCache::Read(std::string_view cls, int index) const {
  const GridClass* known = FindClass(cls);
  if (known == nullptr) throw std::invalid_argument("unknown class " + std::string(cls));
  BroadGrid grid;
  grid.name = GridName(cls, index);
  grid.cls = known->name;
  grid.index = index;
  const std::optional<Cells> givens = ReadSdk(folder_ / (grid.name + ".sdk"));
  if (!givens) return std::nullopt;
  grid.givens = *givens;
  const fs::path solution = folder_ / (grid.name + ".solution.sdk");
  if (fs::exists(solution)) grid.solution = ReadSdk(solution);
  return grid;
}

void BroadCache::Write(const BroadGrid& grid) const {
  // The solution first: a grid file without it is never taken for a finished one that has none.
  if (grid.solution) WriteSdk(folder_ / (grid.name + ".solution.sdk"), *grid.solution);
  WriteSdk(folder_ / (grid.name + ".sdk"), grid.givens);
}

BroadGrid BroadCache::Get(std::string_view cls, int index, MakeStats* stats) {
  if (std::optional<BroadGrid> cached = Read(cls, index)) return *cached;
  MakeStats own;
  const auto start = std::chrono::steady_clock::now();
  BroadGrid grid = Make(cls, index, own);
  own.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Write(grid);
  if (stats != nullptr) *stats = own;
  return grid;
}

BroadGrid BroadCache::Make(std::string_view cls, int index, MakeStats& stats) {
  BroadGrid grid;
  grid.cls = FindClass(cls)->name;
  grid.name = GridName(cls, index);
  grid.index = index;
  puzzle::Random rng = GridRandom(cls, index);
  const auto fullGrid = [&] { return puzzle::RandomFullGrid(rng.Next()); };

  if (cls == "singles") {
    const Cells full = fullGrid();
    grid.givens = DigSingles(full, Shuffled(rng, AllCells()));
    grid.solution = full;
    return grid;
  }
  if (cls == "none") {
    // A puzzle whose every change has a solution is unheard of; a new one is made then.
    for (;;) {
      const Cells puzzle = DigSingles(fullGrid(), Shuffled(rng, AllCells()));
      const std::optional<Cells> changed = ChangeOneGiven(rng, puzzle, [&](const Cells& trial) {
        search::Limits limits;
        limits.conflicts = kNoneBudget;
        ++stats.oracleCalls;
        return search::CountSolutions(trial, limits).verdict == Verdict::None;
      });
      if (changed) {
        grid.givens = *changed;
        return grid;
      }
    }
  }
  if (cls == "min-cells" || cls == "min-symbols") {
    // A full grid whose dig lets no given go past the singles is drawn again
    // (up to kDigGrids times): its puzzle would be a singles puzzle.
    for (;;) {
      ++stats.fullGrids;
      const Cells full = fullGrid();
      std::vector<int> order = Shuffled(rng, AllCells());
      if (cls == "min-symbols") {
        int rank[kSymbolCount];
        for (int s = 0; s < kSymbolCount; ++s) rank[s] = s;
        rng.Shuffle(rank);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
          return rank[SymbolIndex(full[static_cast<std::size_t>(a)]) - 1] <
                 rank[SymbolIndex(full[static_cast<std::size_t>(b)]) - 1];
        });
      }
      // The singles dig first: every removal it makes, the search would allow too, and it takes a second.
      const Cells singles = DigSingles(full, order);
      stats.oracleUndecided = 0;
      grid.givens = DigWithOracle(singles, full, order, digBudget_, stats, [&](int givens, int tried) {
        if (progress_) progress_(grid.name, givens, tried, stats);
      });
      grid.solution = full;
      if (stats.removed > 0 || stats.fullGrids == kDigGrids) return grid;
    }
  }
  if (cls == "open" || cls == "changed") {
    const BroadGrid base = Get(MinimalBase(index), index);
    const std::vector<int> given = GivenCells(base.givens);
    if (cls == "open") {
      grid.givens = base.givens;
      grid.givens[static_cast<std::size_t>(given[rng.Below(given.size())])] = '\0';
      grid.solution = base.solution;
    } else {
      grid.givens = *ChangeOneGiven(rng, base.givens, [](const Cells&) { return true; });
    }
    return grid;
  }
  for (const RandomClass& r : kRandomClasses) {
    if (cls != r.name && !(cls == "k50-changed" && r.percent == 50)) continue;
    const Cells full = fullGrid();
    const std::size_t kept = static_cast<std::size_t>((kCellCount * r.percent + 50) / 100);
    std::vector<int> order = Shuffled(rng, AllCells());
    order.resize(kept);
    Cells givens{};
    for (int i : order) givens[static_cast<std::size_t>(i)] = full[static_cast<std::size_t>(i)];
    if (cls == "k50-changed") {
      grid.givens = *ChangeOneGiven(rng, givens, [](const Cells&) { return true; });
    } else {
      grid.givens = givens;
      grid.solution = full;
    }
    return grid;
  }
  throw std::invalid_argument("unknown class " + std::string(cls));
}

}  // namespace mosalix::bench
