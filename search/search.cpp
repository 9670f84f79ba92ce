#include "search.h"

#include <chrono>
#include <stdexcept>

#include "bits.h"
#include "symbols.h"

namespace mosalix::search {
namespace {

constexpr int kUnitKinds = 3;

// Cell index (0..1295) of the i-th cell of a unit.
int UnitCellIndex(UnitKind kind, int unit, int i) {
  switch (kind) {
    case UnitKind::Row: return unit * kSide + i;
    case UnitKind::Column: return i * kSide + unit;
    case UnitKind::Box: break;
  }
  return CellOfBoxPosition(unit, i) - 1;
}

constexpr UnitKind kKinds[kUnitKinds] = {UnitKind::Row, UnitKind::Column, UnitKind::Box};

void CheckSymbols(const Cells& cells) {
  for (char ch : cells) {
    if (ch != '\0' && !IsSymbol(ch)) throw std::invalid_argument("a cell holds a byte that is not a symbol");
  }
}

constexpr std::uint64_t kAll = kAllMembers;

// Plain depth-first search on candidate masks with naked and hidden singles.
class Backtracker {
 public:
  Backtracker(const Limits& limits, Stats& stats) : limits_(limits), stats_(stats) {}

  // Counts up to two solutions below `state`.
  Verdict Count(const Cells& givens, Outcome& outcome) {
    State state;
    state.cand.fill(kAll);
    for (int i = 0; i < kCellCount; ++i) {
      if (givens[i] == '\0') continue;
      if (!Place(state, i, SymbolIndex(givens[i]) - 1)) return Verdict::None;
    }
    found_ = 0;
    outcome_ = &outcome;
    if (!Search(state)) return Verdict::Undecided;
    return found_ == 0 ? Verdict::None : found_ == 1 ? Verdict::One : Verdict::Several;
  }

 private:
  struct State {
    std::array<std::uint64_t, kCellCount> cand;  // candidates of each empty cell; 0 for a filled one
    Cells grid{};                                 // the symbols placed so far
  };

  // Puts symbol s into cell i; false on a contradiction.
  static bool Place(State& state, int i, int s) {
    if (!(state.cand[i] >> s & 1)) return false;
    state.grid[i] = IndexSymbolChar(s);
    state.cand[i] = 0;
    const int row = i / kSide, col = i % kSide, box = BoxOf(row, col);
    const std::uint64_t bit = std::uint64_t{1} << s;
    for (int k = 0; k < kSide; ++k) {
      state.cand[row * kSide + k] &= ~bit;
      state.cand[k * kSide + col] &= ~bit;
      state.cand[CellOfBoxPosition(box, k) - 1] &= ~bit;
    }
    return true;
  }

  // Naked and hidden singles until none is left; false on a contradiction.
  bool Propagate(State& state) {
    bool changed = true;
    while (changed) {
      changed = false;
      for (int i = 0; i < kCellCount; ++i) {
        if (state.grid[i] != '\0') continue;
        const std::uint64_t c = state.cand[i];
        if (c == 0) return false;
        if ((c & (c - 1)) == 0) {
          ++stats_.propagations;
          if (!Place(state, i, LowestBit(c))) return false;
          changed = true;
        }
      }
      for (UnitKind kind : kKinds) {
        for (int unit = 0; unit < kSide; ++unit) {
          std::uint64_t once = 0, twice = 0, placed = 0;
          for (int k = 0; k < kSide; ++k) {
            const int i = UnitCellIndex(kind, unit, k);
            if (state.grid[i] != '\0') {
              placed |= std::uint64_t{1} << (SymbolIndex(state.grid[i]) - 1);
              continue;
            }
            twice |= once & state.cand[i];
            once |= state.cand[i];
          }
          if ((once | placed) != kAll) return false;
          std::uint64_t single = once & ~twice & ~placed;
          while (single != 0) {
            const int s = LowestBit(single);
            single &= single - 1;
            for (int k = 0; k < kSide; ++k) {
              const int i = UnitCellIndex(kind, unit, k);
              if (state.grid[i] == '\0' && (state.cand[i] >> s & 1)) {
                ++stats_.propagations;
                if (!Place(state, i, s)) return false;
                changed = true;
                break;
              }
            }
          }
        }
      }
    }
    return true;
  }

  bool OutOfLimits() {
    if (limits_.conflicts != 0 && stats_.conflicts >= limits_.conflicts) return true;
    if (limits_.stop != nullptr && limits_.stop->load(std::memory_order_relaxed)) return true;
    if ((stats_.decisions & 255) == 0) {
      const double now = Seconds();
      if (limits_.seconds > 0 && now >= limits_.seconds) return true;
      if (limits_.progress && now >= nextProgress_) {
        stats_.seconds = now;
        limits_.progress(stats_);
        nextProgress_ = now + 0.1;
      }
    }
    return false;
  }

 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  // False when a limit ended the search.
  bool Search(State& state) {
    if (!Propagate(state)) {
      ++stats_.conflicts;
      return true;
    }
    int best = -1, bestCount = 37;
    for (int i = 0; i < kCellCount; ++i) {
      if (state.grid[i] != '\0') continue;
      const int count = BitCount(state.cand[i]);
      if (count < bestCount) {
        best = i;
        bestCount = count;
      }
    }
    if (best < 0) {
      (found_ == 0 ? outcome_->solution : outcome_->second) = state.grid;
      ++found_;
      return true;
    }
    std::uint64_t c = state.cand[best];
    while (c != 0) {
      const int s = LowestBit(c);
      c &= c - 1;
      ++stats_.decisions;
      if (OutOfLimits()) return false;
      State next = state;
      if (Place(next, best, s) && !Search(next)) return false;
      if (found_ >= 2) return true;
    }
    return true;
  }

  const Limits& limits_;
  Stats& stats_;
  int found_ = 0;
  Outcome* outcome_ = nullptr;
  double nextProgress_ = 0.1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

std::vector<Conflict> FindConflicts(const Cells& givens) {
  std::vector<Conflict> conflicts;
  for (UnitKind kind : kKinds) {
    for (int unit = 0; unit < kSide; ++unit) {
      for (int a = 0; a < kSide; ++a) {
        const int i = UnitCellIndex(kind, unit, a);
        const char ch = givens[i];
        if (!IsSymbol(ch)) continue;
        for (int b = 0; b < kSide; ++b) {
          const int j = UnitCellIndex(kind, unit, b);
          if (j > i && givens[j] == ch) conflicts.push_back({kind, unit, ch, i + 1, j + 1});
        }
      }
    }
  }
  // Cell numbers grow with the position in every kind of unit (a box is
  // scanned row by row), so the pairs come by first cell, then second.
  return conflicts;
}

bool IsSolution(const Cells& givens, const Cells& grid) {
  for (std::size_t i = 0; i < grid.size(); ++i) {
    if (!IsSymbol(grid[i])) return false;
    if (givens[i] != '\0' && givens[i] != grid[i]) return false;
  }
  for (UnitKind kind : kKinds) {
    for (int unit = 0; unit < kSide; ++unit) {
      std::uint64_t seen = 0;
      for (int k = 0; k < kSide; ++k) seen |= std::uint64_t{1} << (SymbolIndex(grid[UnitCellIndex(kind, unit, k)]) - 1);
      if (seen != kAll) return false;
    }
  }
  return true;
}

Outcome CountSolutions(const Cells& givens, const Limits& limits) {
  CheckSymbols(givens);
  Outcome outcome;
  if (!FindConflicts(givens).empty()) {
    outcome.verdict = Verdict::None;
    return outcome;
  }
  Backtracker backtracker(limits, outcome.stats);
  outcome.verdict = backtracker.Count(givens, outcome);
  outcome.stats.seconds = backtracker.Seconds();
  if (outcome.verdict == Verdict::One || outcome.verdict == Verdict::Several) {
    if (!IsSolution(givens, outcome.solution)) throw std::logic_error("the solver found a grid that is not a solution");
  }
  if (outcome.verdict == Verdict::Several) {
    if (!IsSolution(givens, outcome.second) || outcome.second == outcome.solution)
      throw std::logic_error("the solver found a second grid that is not another solution");
  }
  if (outcome.verdict != Verdict::One && outcome.verdict != Verdict::Several) outcome.solution = Cells{};
  if (outcome.verdict != Verdict::Several) outcome.second = Cells{};
  return outcome;
}

}  // namespace mosalix::search
