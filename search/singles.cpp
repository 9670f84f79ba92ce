#include "singles.h"

#include "geometry.h"
#include "symbols.h"

namespace mosalix::search {
namespace {

// cells[k][u][i]: cell index of the i-th cell of unit u of kind k (row,
// column, box).
struct UnitTable {
  std::int16_t cells[3][kSide][kSide];
  constexpr UnitTable() : cells{} {
    for (int u = 0; u < kSide; ++u) {
      for (int i = 0; i < kSide; ++i) {
        cells[0][u][i] = static_cast<std::int16_t>(u * kSide + i);
        cells[1][u][i] = static_cast<std::int16_t>(i * kSide + u);
        cells[2][u][i] = static_cast<std::int16_t>(CellOfBoxPosition(u, i) - 1);
      }
    }
  }
};
constexpr UnitTable kUnits{};

// Placements wait in a queue until their symbol has been taken from the
// peers' candidates; each unit whose cells lost a candidate is marked for the
// next look at its hidden singles.
class Placer {
 public:
  explicit Placer(SinglesGrid& grid) : g_(grid) {}

  // Queues symbol s for cell i; false when the cell cannot take it.
  bool Queue(int i, int s) {
    if ((g_.candidates[i] >> s & 1) == 0) return false;
    if (g_.placed[i] >= 0) return g_.placed[i] == s;
    g_.placed[i] = static_cast<std::int8_t>(s);
    g_.candidates[i] = Bit(s);
    MarkDirty(i);
    --g_.open;
    queue_[tail_++] = static_cast<std::int16_t>(i);
    return true;
  }

  // Takes each queued placement's symbol from the cell's peers; false on a
  // peer left without a candidate.
  bool Drain() {
    while (head_ < tail_) {
      const int i = queue_[head_++];
      const int s = g_.placed[i];
      const Mask bit = Bit(s);
      const int r = i / kSide, c = i % kSide;
      const std::int16_t* units[3] = {kUnits.cells[0][r], kUnits.cells[1][c], kUnits.cells[2][BoxOf(r, c)]};
      for (const std::int16_t* unit : units) {
        for (int k = 0; k < kSide; ++k) {
          const int j = unit[k];
          if (j == i || (g_.candidates[j] & bit) == 0) continue;
          const Mask left = g_.candidates[j] &= ~bit;
          MarkDirty(j);
          if (left == 0) return false;
          if (SingleBit(left) && !Queue(j, LowestBit(left))) return false;
        }
      }
    }
    return true;
  }

  // Hidden singles in the units that changed since they were last looked
  // at; queues what it finds. False on a unit where some missing symbol has
  // no cell left.
  bool HiddenSingles(bool& found) {
    for (int kind = 0; kind < 3; ++kind) {
      Mask units = dirty_[kind];
      dirty_[kind] = 0;
      for (; units != 0; units = WithoutLowest(units)) {
        const int u = LowestBit(units);
        const std::int16_t* unit = kUnits.cells[kind][u];
        Mask once = 0, twice = 0, done = 0;
        for (int k = 0; k < kSide; ++k) {
          const int j = unit[k];
          const Mask m = g_.candidates[j];
          if (g_.placed[j] >= 0) {
            done |= m;
            continue;
          }
          twice |= once & m;
          once |= m;
        }
        if ((once | done) != kAllMembers) return false;
        Mask single = once & ~twice & ~done;
        while (single != 0) {
          const int s = LowestBit(single);
          single = WithoutLowest(single);
          for (int k = 0; k < kSide; ++k) {
            const int j = unit[k];
            if (g_.placed[j] < 0 && (g_.candidates[j] >> s & 1) != 0) {
              if (!Queue(j, s)) return false;
              found = true;
              break;
            }
          }
        }
      }
    }
    return true;
  }

 private:
  void MarkDirty(int j) {
    const int r = j / kSide, c = j % kSide;
    dirty_[0] |= Bit(r);
    dirty_[1] |= Bit(c);
    dirty_[2] |= Bit(BoxOf(r, c));
  }

  SinglesGrid& g_;
  Mask dirty_[3] = {kAllMembers, kAllMembers, kAllMembers};  // units to look at again, per kind
  std::int16_t queue_[kCellCount];
  int head_ = 0, tail_ = 0;
};

}  // namespace

SinglesResult PlaceSingles(const Cells& givens, SinglesGrid& grid) {
  grid.candidates.fill(kAllMembers);
  grid.placed.fill(-1);
  grid.open = kCellCount;
  Placer placer(grid);
  for (int i = 0; i < kCellCount; ++i) {
    if (givens[static_cast<std::size_t>(i)] == '\0') continue;
    if (!placer.Queue(i, SymbolIndex(givens[static_cast<std::size_t>(i)]) - 1)) return SinglesResult::Contradiction;
  }
  for (;;) {
    if (!placer.Drain()) return SinglesResult::Contradiction;
    if (grid.open == 0) return SinglesResult::Solved;
    bool found = false;
    if (!placer.HiddenSingles(found)) return SinglesResult::Contradiction;
    if (!found) return SinglesResult::Stuck;
  }
}

}  // namespace mosalix::search
