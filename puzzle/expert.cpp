#include "expert.h"

#include <algorithm>
#include <array>
#include <vector>

namespace mosalix::puzzle {
namespace {

// The cells other than `a` and `b` that see both and can still take s, in
// cell order; with `c` >= 0, they must see c too.
std::vector<int> CommonPeers(const Board& board, int s, int a, int b, int c = -1) {
  const auto& units = CellUnits(a);
  std::vector<int> cells;
  for (int k = 0; k < kUnitKindCount; ++k) {
    const int u = units[k];
    for (const int p : SetBits(board.Places(u, s))) {
      const int cell = UnitCell(u, p);
      if (cell == a || cell == b || !ShareUnit(cell, b) || (c >= 0 && (cell == c || !ShareUnit(cell, c)))) continue;
      // A cell of a's row is met again in its box, one of its column too.
      bool seen = false;
      for (int j = 0; j < k; ++j) seen = seen || CellUnits(cell)[j] == units[j];
      if (!seen) cells.push_back(cell);
    }
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

// The cells of two candidates (or of `count`) that see `cell`, in cell order.
std::vector<int> PeersWithCount(const Board& board, int cell, int count) {
  std::vector<int> cells;
  for (const int other : CellPeers(cell)) {
    if (BitCount(board.Candidates(other)) == count) cells.push_back(other);
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

// A unit that holds both cells, the first of row, column, box; with
// `onlyTwo`, one where they are the only places of s, or -1.
int SharedUnit(const Board& board, int a, int b, int s, bool onlyTwo) {
  for (int k = 0; k < kUnitKindCount; ++k) {
    const int u = CellUnits(a)[k];
    if (u != CellUnits(b)[k]) continue;
    if (!onlyTwo || BitCount(board.Places(u, s)) == 2) return u;
  }
  return -1;
}

}  // namespace

std::optional<Step> FindFish(const Board& board, int size) {
  static constexpr Technique kFish[] = {Technique::XWing, Technique::Swordfish, Technique::Jellyfish};
  for (int s = 0; s < kSymbolCount; ++s) {
    // Base lines rows, then columns; the cover lines are the other kind,
    // the line at each position of a base line.
    for (const UnitKind baseKind : {UnitKind::Row, UnitKind::Column}) {
      const UnitKind coverKind = baseKind == UnitKind::Row ? UnitKind::Column : UnitKind::Row;
      int lines[kSide];
      Mask places[kSide];
      int n = 0;
      for (int i = 0; i < kSide; ++i) {
        const Mask m = board.Places(UnitOf(baseKind, i), s);
        if (BitCount(m) >= 2 && BitCount(m) <= size) {
          lines[n] = i;
          places[n++] = m;
        }
      }
      if (n < size) continue;
      // Sets of `size` base lines in lexicographic order, a prefix dropped as
      // soon as its places spread over more than `size` cover lines.
      int chosen[4];
      Mask unions[5];
      unions[0] = 0;
      int depth = 0;
      chosen[0] = 0;
      while (depth >= 0) {
        if (chosen[depth] >= n) {
          if (--depth >= 0) ++chosen[depth];
          continue;
        }
        const Mask together = unions[depth] | places[chosen[depth]];
        if (BitCount(together) > size) {
          ++chosen[depth];
          continue;
        }
        if (depth + 1 < size) {
          unions[depth + 1] = together;
          chosen[depth + 1] = chosen[depth] + 1;
          ++depth;
          continue;
        }
        if (BitCount(together) == size) {
          Mask base = 0;
          for (int k = 0; k < size; ++k) base |= Bit(lines[chosen[k]]);
          Step step;
          for (const int line : SetBits(together)) {
            const int u = UnitOf(coverKind, line);
            for (const int p : SetBits(board.Places(u, s) & ~base)) step.AddStrike(UnitCell(u, p), Bit(s));
          }
          if (!step.cells.empty()) {
            step.technique = kFish[size - 2];
            step.symbols = Bit(s);
            for (int k = 0; k < size; ++k) {
              const int u = UnitOf(baseKind, lines[chosen[k]]);
              step.units.push_back(u);
              for (const int p : SetBits(places[chosen[k]])) step.AddPattern(UnitCell(u, p), Bit(s));
            }
            for (const int line : SetBits(together)) step.units.push_back(UnitOf(coverKind, line));
            return step;
          }
        }
        ++chosen[depth];
      }
    }
  }
  return std::nullopt;
}

namespace {

// XY-wing (a pivot of two candidates {x, y}, pincers {x, z} and {y, z}) and
// XYZ-wing (a pivot {x, y, z}, pincers {x, z} and {y, z}): z is struck from
// the cells that see both pincers, and the pivot too for an XYZ-wing.
std::optional<Step> FindWing(const Board& board, bool xyz) {
  for (int pivot = 0; pivot < kCellCount; ++pivot) {
    const Mask p = board.Candidates(pivot);
    if (BitCount(p) != (xyz ? 3 : 2)) continue;
    const std::vector<int> peers = PeersWithCount(board, pivot, 2);
    for (std::size_t i = 0; i < peers.size(); ++i) {
      const Mask a = board.Candidates(peers[i]);
      if (xyz ? (a & ~p) != 0 : !SingleBit(a & p)) continue;
      for (std::size_t j = i + 1; j < peers.size(); ++j) {
        const Mask b = board.Candidates(peers[j]);
        // Pincers of an XYZ-wing: two pairs of the pivot's three symbols;
        // of an XY-wing: one symbol of the pivot each, not the same, and z.
        const bool wing = xyz ? (b & ~p) == 0 && b != a
                              : SingleBit(b & p) && (b & p) != (a & p) && (b & ~p) == (a & ~p);
        if (!wing) continue;
        const int z = LowestBit(a & b);
        const std::vector<int> targets = CommonPeers(board, z, peers[i], peers[j], xyz ? pivot : -1);
        if (targets.empty()) continue;
        Step step;
        step.technique = xyz ? Technique::XYZWing : Technique::XYWing;
        step.symbols = Bit(z);
        step.AddPattern(peers[i], a);
        step.AddPattern(pivot, p);
        step.AddPattern(peers[j], b);
        for (int t : targets) step.AddStrike(t, Bit(z));
        // The reasoning: if the first pincer is not z, it is its other
        // symbol, then the pivot is not, then the second pincer is z.
        step.chain = {{peers[i], LowestBit(a & ~Bit(z)), SharedUnit(board, peers[i], pivot, 0, false), false},
                      {pivot, LowestBit(b & ~Bit(z)), SharedUnit(board, pivot, peers[j], 0, false), false},
                      {peers[j], z, -1, false}};
        return step;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Step> FindXYWing(const Board& board) { return FindWing(board, false); }
std::optional<Step> FindXYZWing(const Board& board) { return FindWing(board, true); }

namespace {

// The shortest alternating walks of a graph, from one start: states are
// (node, side) pairs, numbered 2 * node + side; Next(state, visit) calls
// visit(next state) for each link out of a state. Breadth first, so that
// `distance` holds the fewest links to each state (-1 unreached) and
// `parent` the state before it on one shortest walk.
struct Walks {
  std::vector<int> distance, parent;
  std::vector<int> queue;
  template <typename Next>
  void Run(int states, int start, int maxLinks, Next next) {
    distance.assign(static_cast<std::size_t>(states), -1);
    parent.assign(static_cast<std::size_t>(states), -1);
    queue.clear();
    distance[static_cast<std::size_t>(start)] = 0;
    queue.push_back(start);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const int state = queue[head];
      const int d = distance[static_cast<std::size_t>(state)];
      if (d == maxLinks) continue;
      next(state, [&](int to) {
        if (distance[static_cast<std::size_t>(to)] >= 0) return;
        distance[static_cast<std::size_t>(to)] = d + 1;
        parent[static_cast<std::size_t>(to)] = state;
        queue.push_back(to);
      });
    }
  }
  // The states of the walk that ends at `state`, first to last.
  std::vector<int> Path(int state) const {
    std::vector<int> path;
    for (; state >= 0; state = parent[static_cast<std::size_t>(state)]) path.push_back(state);
    std::reverse(path.begin(), path.end());
    return path;
  }
};

}  // namespace

// X-chains of symbol s. The nodes are the cells of s that are one end of a
// strong link (every cell of a chain is); side 0 of a node is "reached by a
// weak link, or the start: a strong link comes next", side 1 "reached by a
// strong link: a weak link comes next, or the chain ends here".
std::optional<Step> FindXChain(const Board& board, int maxLinks) {
  std::optional<Step> best;
  int bestLinks = maxLinks + 2;
  Walks walks;
  std::vector<int> cells;
  std::vector<std::vector<int>> strong, weak;
  std::array<int, kCellCount> node;
  for (int s = 0; s < kSymbolCount; ++s) {
    cells.clear();
    for (int cell = 0; cell < kCellCount; ++cell) {
      node[cell] = -1;
      if (!(board.Candidates(cell) & Bit(s))) continue;
      for (const int u : CellUnits(cell)) {
        if (BitCount(board.Places(u, s)) == 2) {
          node[cell] = static_cast<int>(cells.size());
          cells.push_back(cell);
          break;
        }
      }
    }
    const int n = static_cast<int>(cells.size());
    if (n < 4) continue;
    strong.assign(static_cast<std::size_t>(n), {});
    weak.assign(static_cast<std::size_t>(n), {});
    for (int i = 0; i < n; ++i) {
      const int cell = cells[static_cast<std::size_t>(i)];
      for (int k = 0; k < kUnitKindCount; ++k) {
        const int u = CellUnits(cell)[k];
        const Mask places = board.Places(u, s);
        for (const int p : SetBits(places & ~Bit(CellPositions(cell)[k]))) {
          const int j = node[UnitCell(u, p)];
          if (j < 0) continue;
          (BitCount(places) == 2 ? strong : weak)[static_cast<std::size_t>(i)].push_back(j);
          if (BitCount(places) == 2) weak[static_cast<std::size_t>(i)].push_back(j);
        }
      }
      for (auto* list : {&strong[static_cast<std::size_t>(i)], &weak[static_cast<std::size_t>(i)]}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
      }
    }
    for (int a = 0; a < n; ++a) {
      // Only a strictly shorter chain can come before the best one found.
      const int limit = std::min(maxLinks, bestLinks - 2);
      if (limit < 3) return best;
      walks.Run(2 * n, 2 * a, limit, [&](int state, auto visit) {
        const int i = state / 2;
        if (state % 2 == 0) {
          for (int j : strong[static_cast<std::size_t>(i)]) visit(2 * j + 1);
        } else {
          for (int j : weak[static_cast<std::size_t>(i)]) visit(2 * j);
        }
      });
      // The shortest chain from this start, then the first last cell in order.
      int end = -1;
      std::vector<int> targets;
      for (int e = 0; e < n; ++e) {
        const int links = walks.distance[static_cast<std::size_t>(2 * e + 1)];
        if (e == a || links < 3 || links >= bestLinks) continue;
        std::vector<int> struck = CommonPeers(board, s, cells[static_cast<std::size_t>(a)], cells[static_cast<std::size_t>(e)]);
        if (struck.empty()) continue;
        end = e;
        bestLinks = links;
        targets = std::move(struck);
      }
      if (end >= 0) {
        const int e = end;
        Step step;
        step.technique = Technique::XChain;
        step.symbols = Bit(s);
        const std::vector<int> path = walks.Path(2 * e + 1);
        for (std::size_t k = 0; k < path.size(); ++k) {
          const int cell = cells[static_cast<std::size_t>(path[k] / 2)];
          step.AddPattern(cell, Bit(s));
          ChainNode chainNode{cell, s, -1, false};
          if (k + 1 < path.size()) {
            const int next = cells[static_cast<std::size_t>(path[k + 1] / 2)];
            chainNode.unit = SharedUnit(board, cell, next, s, true);
            chainNode.strong = chainNode.unit >= 0;
            if (!chainNode.strong) chainNode.unit = SharedUnit(board, cell, next, s, false);
          }
          step.chain.push_back(chainNode);
        }
        for (int t : targets) step.AddStrike(t, Bit(s));
        best = std::move(step);
      }
    }
  }
  return best;
}

// XY-chains. The nodes are the cells of two candidates; side 0 or 1 of a
// node is "the cell holds its lower, its higher candidate".
std::optional<Step> FindXYChain(const Board& board, int maxCells) {
  std::vector<int> cells;
  std::array<int, kCellCount> node;
  for (int cell = 0; cell < kCellCount; ++cell) {
    node[cell] = -1;
    if (BitCount(board.Candidates(cell)) == 2) {
      node[cell] = static_cast<int>(cells.size());
      cells.push_back(cell);
    }
  }
  const int n = static_cast<int>(cells.size());
  std::vector<std::vector<int>> peers(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    for (int other : PeersWithCount(board, cells[static_cast<std::size_t>(i)], 2)) {
      peers[static_cast<std::size_t>(i)].push_back(node[other]);
    }
  }
  const auto symbolOf = [&](int state) {
    const Mask m = board.Candidates(cells[static_cast<std::size_t>(state / 2)]);
    return state % 2 == 0 ? LowestBit(m) : HighestBit(m);
  };
  std::optional<Step> best;
  int bestCells = maxCells + 1;
  Walks walks;
  for (int a = 0; a < n; ++a) {
    for (int side = 0; side < 2; ++side) {
      // The chain opens with symbol x = the side's symbol: if the first cell
      // is not x, it is the other one, the start state.
      const int limit = std::min(maxCells, bestCells - 1);
      if (limit < 3) return best;
      const int x = symbolOf(2 * a + side);
      walks.Run(2 * n, 2 * a + (1 - side), limit - 1, [&](int state, auto visit) {
        const int t = symbolOf(state);
        for (int j : peers[static_cast<std::size_t>(state / 2)]) {
          const Mask m = board.Candidates(cells[static_cast<std::size_t>(j)]);
          if (!(m & Bit(t))) continue;
          // The neighbour is not t, so it is its other candidate.
          visit(2 * j + (symbolOf(2 * j) == t ? 1 : 0));
        }
      });
      int endState = -1;
      std::vector<int> targets;
      for (int e = 0; e < n; ++e) {
        if (e == a) continue;
        const int state = 2 * e + (symbolOf(2 * e) == x ? 0 : 1);
        if (symbolOf(state) != x) continue;
        const int links = walks.distance[static_cast<std::size_t>(state)];
        if (links < 2 || links + 1 >= bestCells) continue;
        std::vector<int> struck = CommonPeers(board, x, cells[static_cast<std::size_t>(a)], cells[static_cast<std::size_t>(e)]);
        if (struck.empty()) continue;
        endState = state;
        bestCells = links + 1;
        targets = std::move(struck);
      }
      if (endState >= 0) {
        Step step;
        step.technique = Technique::XYChain;
        step.symbols = Bit(x);
        const std::vector<int> path = walks.Path(endState);
        for (std::size_t k = 0; k < path.size(); ++k) {
          const int cell = cells[static_cast<std::size_t>(path[k] / 2)];
          step.AddPattern(cell, board.Candidates(cell));
          ChainNode chainNode{cell, symbolOf(path[k]), -1, false};
          if (k + 1 < path.size()) {
            chainNode.unit = SharedUnit(board, cell, cells[static_cast<std::size_t>(path[k + 1] / 2)], 0, false);
          }
          step.chain.push_back(chainNode);
        }
        for (int t : targets) step.AddStrike(t, Bit(x));
        best = std::move(step);
      }
    }
  }
  return best;
}

std::optional<Step> FindExpertStep(const Board& board) {
  if (board.Broken()) return std::nullopt;
  for (int size = 2; size <= 4; ++size) {
    if (auto step = FindFish(board, size)) return step;
  }
  if (auto step = FindXYWing(board)) return step;
  if (auto step = FindXYZWing(board)) return step;
  if (auto step = FindXChain(board)) return step;
  return FindXYChain(board);
}

}  // namespace mosalix::puzzle
