// A slow, plain rating to check the fast one against: every candidate is
// recomputed from the placed symbols and the struck candidates before each
// step, and each technique is a direct scan of the definition in
// technique.h, in the same fixed order as the engine's (see board.h):
// - pointing: boxes 0..35, symbols in alphabet order, the box's row before its column;
// - claiming: rows 0..35, then columns 0..35, symbols in alphabet order;
// - pairs, triples and quads: rows, then columns, then boxes; cells by
//   position or symbols in alphabet order, the first set (in lexicographic
//   order) that strikes something.
// The singles alone do not follow the engine's order, so only their total is
// compared; every state where the singles stop is the same whatever their
// order, which makes the counts of the other techniques comparable exactly.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry.h"
#include "symbols.h"
#include "technique.h"

namespace mosalix::puzzle::reference {

using Mask = std::uint64_t;
constexpr Mask kAll = (Mask{1} << 36) - 1;

inline int Bits(Mask m) {
  int n = 0;
  for (; m != 0; m &= m - 1) ++n;
  return n;
}

// The 36 cells (indices 0..1295) of unit u: rows 0..35, columns 36..71, boxes 72..107.
inline std::array<int, 36> UnitCells(int u) {
  std::array<int, 36> cells{};
  for (int p = 0; p < 36; ++p) {
    if (u < 36) cells[p] = u * 36 + p;
    else if (u < 72) cells[p] = p * 36 + (u - 36);
    else cells[p] = NumberAtBoxPosition(u - 72, p) - 1;
  }
  return cells;
}

struct Result {
  bool solved = false;
  bool contradiction = false;
  int singles = 0;  // naked and hidden together
  std::array<int, kTechniqueCount> counts{};
  int empty = 0;  // cells left empty
};

class Rater {
 public:
  explicit Rater(const std::array<char, kCellCount>& givens) {
    for (int i = 0; i < kCellCount; ++i) value_[i] = IsSymbol(givens[i]) ? SymbolIndex(givens[i]) - 1 : -1;
    struck_.fill(0);
  }

  Result Run(int maxStep) {
    Result result;
    for (;;) {
      Mask cand[kCellCount];
      for (int i = 0; i < kCellCount; ++i) cand[i] = Candidates(i);
      bool empty = false;
      for (int i = 0; i < kCellCount; ++i) {
        if (value_[i] >= 0) continue;
        empty = true;
        if (cand[i] == 0) {
          result.contradiction = true;
          return Finish(result);
        }
      }
      if (!empty) {
        result.solved = true;
        return Finish(result);
      }
      if (Singles(cand)) {
        ++result.singles;
        continue;
      }
      bool applied = false;
      for (int t = static_cast<int>(Technique::Pointing); t <= static_cast<int>(Technique::HiddenQuad) && !applied; ++t) {
        if (StepOf(static_cast<Technique>(t)) > maxStep) break;
        if (Apply(static_cast<Technique>(t), cand)) {
          ++result.counts[t];
          applied = true;
        }
      }
      if (!applied) return Finish(result);
    }
  }

 private:
  Result Finish(Result result) const {
    for (int v : value_) result.empty += v < 0;
    return result;
  }

  Mask Candidates(int cell) const {
    if (value_[cell] >= 0) return 0;
    const int row = cell / 36, column = cell % 36, box = BoxOf(row, column);
    Mask used = 0;
    for (int k = 0; k < 36; ++k) {
      for (int other : {row * 36 + k, k * 36 + column, NumberAtBoxPosition(box, k) - 1}) {
        if (value_[other] >= 0) used |= Mask{1} << value_[other];
      }
    }
    return kAll & ~used & ~struck_[cell];
  }

  Mask Places(const Mask* cand, int u, int s) const {
    const std::array<int, 36> cells = UnitCells(u);
    Mask places = 0;
    for (int p = 0; p < 36; ++p) {
      if (cand[cells[p]] >> s & 1) places |= Mask{1} << p;
    }
    return places;
  }

  bool HasSymbol(int u, int s) const {
    for (int cell : UnitCells(u)) {
      if (value_[cell] == s) return true;
    }
    return false;
  }

  // One naked single, else one hidden single.
  bool Singles(const Mask* cand) {
    for (int i = 0; i < kCellCount; ++i) {
      if (value_[i] < 0 && Bits(cand[i]) == 1) {
        value_[i] = __builtin_ctzll(cand[i]);
        return true;
      }
    }
    for (int u = 0; u < 108; ++u) {
      for (int s = 0; s < 36; ++s) {
        const Mask places = Places(cand, u, s);
        if (Bits(places) == 1 && !HasSymbol(u, s)) {
          value_[UnitCells(u)[__builtin_ctzll(places)]] = s;
          return true;
        }
      }
    }
    return false;
  }

  // Strikes `symbols` from `cell`; true when it held one of them.
  bool Strike(const Mask* cand, int cell, Mask symbols) {
    if ((cand[cell] & symbols) == 0) return false;
    struck_[cell] |= cand[cell] & symbols;
    return true;
  }

  bool Apply(Technique t, const Mask* cand) {
    switch (t) {
      case Technique::Pointing:
        for (int b = 0; b < 36; ++b) {
          for (int s = 0; s < 36; ++s) {
            const Mask places = Places(cand, 72 + b, s);
            if (places == 0) continue;
            // Same row of the box, then same column.
            for (int line = 0; line < 2; ++line) {
              int first = -1;
              bool together = true;
              for (int p = 0; p < 36; ++p) {
                if (!(places >> p & 1)) continue;
                const int key = line == 0 ? p / 6 : p % 6;
                if (first < 0) first = key;
                together = together && key == first;
              }
              if (!together) continue;
              const int u = line == 0 ? (b / 6) * 6 + first : 36 + (b % 6) * 6 + first;
              bool struck = false;
              for (int cell : UnitCells(u)) {
                if (BoxOf(cell / 36, cell % 36) != b) struck |= Strike(cand, cell, Mask{1} << s);
              }
              if (struck) return true;
            }
          }
        }
        return false;
      case Technique::Claiming:
        for (int u = 0; u < 72; ++u) {
          for (int s = 0; s < 36; ++s) {
            const Mask places = Places(cand, u, s);
            if (places == 0) continue;
            const std::array<int, 36> cells = UnitCells(u);
            int box = -1;
            bool together = true;
            for (int p = 0; p < 36; ++p) {
              if (!(places >> p & 1)) continue;
              const int b = BoxOf(cells[p] / 36, cells[p] % 36);
              if (box < 0) box = b;
              together = together && b == box;
            }
            if (!together) continue;
            bool struck = false;
            for (int cell : UnitCells(72 + box)) {
              const bool inLine = u < 36 ? cell / 36 == u : cell % 36 == u - 36;
              if (!inLine) struck |= Strike(cand, cell, Mask{1} << s);
            }
            if (struck) return true;
          }
        }
        return false;
      case Technique::NakedPair: return Naked(cand, 2);
      case Technique::HiddenPair: return Hidden(cand, 2);
      case Technique::NakedTriple: return Naked(cand, 3);
      case Technique::HiddenTriple: return Hidden(cand, 3);
      case Technique::NakedQuad: return Naked(cand, 4);
      case Technique::HiddenQuad: return Hidden(cand, 4);
      default: return false;
    }
  }

  // Calls visit(indices) on every set of `size` indices 0..n-1, in
  // lexicographic order, until it returns true; true when it did.
  template <typename Visit>
  static bool Sets(int n, int size, Visit visit) {
    std::vector<int> set(static_cast<std::size_t>(size));
    for (int k = 0; k < size; ++k) set[static_cast<std::size_t>(k)] = k;
    if (size > n) return false;
    for (;;) {
      if (visit(set)) return true;
      int k = size - 1;
      while (k >= 0 && set[static_cast<std::size_t>(k)] == n - size + k) --k;
      if (k < 0) return false;
      ++set[static_cast<std::size_t>(k)];
      for (int j = k + 1; j < size; ++j) set[static_cast<std::size_t>(j)] = set[static_cast<std::size_t>(j - 1)] + 1;
    }
  }

  // `size` cells of a unit whose candidates, two or more each, number `size` together.
  bool Naked(const Mask* cand, int size) {
    for (int u = 0; u < 108; ++u) {
      const std::array<int, 36> cells = UnitCells(u);
      std::vector<int> small;
      for (int p = 0; p < 36; ++p) {
        const int n = Bits(cand[cells[p]]);
        if (n >= 2 && n <= size) small.push_back(p);
      }
      const bool done = Sets(static_cast<int>(small.size()), size, [&](const std::vector<int>& set) {
        Mask inside = 0, symbols = 0;
        for (int i : set) {
          inside |= Mask{1} << small[static_cast<std::size_t>(i)];
          symbols |= cand[cells[small[static_cast<std::size_t>(i)]]];
        }
        if (Bits(symbols) > size) return false;
        bool struck = false;
        for (int p = 0; p < 36; ++p) {
          if (!(inside >> p & 1)) struck |= Strike(cand, cells[p], symbols);
        }
        return struck;
      });
      if (done) return true;
    }
    return false;
  }

  // `size` symbols of a unit whose places, two or more each, number `size` together.
  bool Hidden(const Mask* cand, int size) {
    for (int u = 0; u < 108; ++u) {
      const std::array<int, 36> cells = UnitCells(u);
      std::vector<int> few;
      std::vector<Mask> places;
      for (int s = 0; s < 36; ++s) {
        const Mask m = Places(cand, u, s);
        const int n = Bits(m);
        if (n >= 2 && n <= size) {
          few.push_back(s);
          places.push_back(m);
        }
      }
      const bool done = Sets(static_cast<int>(few.size()), size, [&](const std::vector<int>& set) {
        Mask where = 0, symbols = 0;
        for (int i : set) {
          where |= places[static_cast<std::size_t>(i)];
          symbols |= Mask{1} << few[static_cast<std::size_t>(i)];
        }
        if (Bits(where) > size) return false;
        bool struck = false;
        for (int p = 0; p < 36; ++p) {
          if (where >> p & 1) struck |= Strike(cand, cells[p], kAll & ~symbols);
        }
        return struck;
      });
      if (done) return true;
    }
    return false;
  }

  std::array<int, kCellCount> value_;
  std::array<Mask, kCellCount> struck_;  // candidates struck by the techniques
};

}  // namespace mosalix::puzzle::reference
