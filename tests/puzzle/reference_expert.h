// Plain versions of the techniques of step 4, to check the engine's (expert.h)
// against: each works on the candidates of every cell alone (0 for a filled
// cell), scans the definition directly, and returns the first instance in
// the order expert.h gives, as what it strikes and what identifies it.
// - fish: every set of k lines whose places of the symbol number 2..k each;
// - wings: every pivot and every pair of cells that see it;
// - chains: the fewest links from every first cell to every last one, by
//   sets of cells reached after 1, 3, 5 ... links (X-chains) or by the
//   distances between all pairs of (cell, symbol it holds) (XY-chains), not
//   by a walk from each start.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <optional>
#include <vector>

#include "reference.h"

namespace mosalix::puzzle::reference {

using Candidates = std::array<Mask, kCellCount>;

inline bool Sees(int a, int b) {
  return a != b && (a / 36 == b / 36 || a % 36 == b % 36 || BoxOf(a / 36, a % 36) == BoxOf(b / 36, b % 36));
}

struct Found {
  Technique technique;
  int symbol = -1;                // the symbol struck
  std::vector<int> units;         // fish: base lines then cover lines
  std::vector<int> cells;         // wings: pincer, pivot, pincer; chains: first and last cell
  int length = 0;                 // chains: links (X) or cells (XY)
  std::map<int, Mask> struck;     // cell -> candidates struck
};

// The cells other than those of `except` that see every cell of `seen` and can take s.
inline std::map<int, Mask> Targets(const Candidates& cand, int s, const std::vector<int>& seen) {
  std::map<int, Mask> struck;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (!(cand[cell] >> s & 1)) continue;
    bool all = true;
    for (int other : seen) all = all && Sees(cell, other);
    if (all) struck[cell] = Mask{1} << s;
  }
  return struck;
}

inline Mask LinePlaces(const Candidates& cand, int u, int s) {
  const std::array<int, 36> cells = UnitCells(u);
  Mask places = 0;
  for (int p = 0; p < 36; ++p) {
    if (cand[cells[p]] >> s & 1) places |= Mask{1} << p;
  }
  return places;
}

inline std::optional<Found> Fish(const Candidates& cand, int size) {
  static constexpr Technique kFish[] = {Technique::XWing, Technique::Swordfish, Technique::Jellyfish};
  for (int s = 0; s < 36; ++s) {
    for (int first : {0, 36}) {
      std::vector<int> lines;
      for (int i = 0; i < 36; ++i) {
        const int n = Bits(LinePlaces(cand, first + i, s));
        if (n >= 2 && n <= size) lines.push_back(i);
      }
      std::optional<Found> found;
      const int count = static_cast<int>(lines.size());
      std::vector<int> set(static_cast<std::size_t>(size));
      for (int k = 0; k < size; ++k) set[static_cast<std::size_t>(k)] = k;
      while (count >= size && !found) {
        Mask cover = 0, base = 0;
        for (int i : set) {
          cover |= LinePlaces(cand, first + lines[static_cast<std::size_t>(i)], s);
          base |= Mask{1} << lines[static_cast<std::size_t>(i)];
        }
        if (Bits(cover) == size) {
          Found f{kFish[size - 2], s, {}, {}, 0, {}};
          for (int i = 0; i < 36; ++i) {
            if (!(cover >> i & 1)) continue;
            const std::array<int, 36> cells = UnitCells(36 - first + i);
            for (int p = 0; p < 36; ++p) {
              if (!(base >> p & 1) && (cand[cells[p]] >> s & 1)) f.struck[cells[p]] = Mask{1} << s;
            }
          }
          if (!f.struck.empty()) {
            for (int i : set) f.units.push_back(first + lines[static_cast<std::size_t>(i)]);
            for (int i = 0; i < 36; ++i) {
              if (cover >> i & 1) f.units.push_back(36 - first + i);
            }
            found = f;
          }
        }
        int k = size - 1;
        while (k >= 0 && set[static_cast<std::size_t>(k)] == count - size + k) --k;
        if (k < 0) break;
        ++set[static_cast<std::size_t>(k)];
        for (int j = k + 1; j < size; ++j) set[static_cast<std::size_t>(j)] = set[static_cast<std::size_t>(j - 1)] + 1;
      }
      if (found) return found;
    }
  }
  return std::nullopt;
}

// XY-wing (pivot of two candidates) or XYZ-wing (of three).
inline std::optional<Found> Wing(const Candidates& cand, bool xyz) {
  for (int pivot = 0; pivot < kCellCount; ++pivot) {
    const Mask p = cand[pivot];
    if (Bits(p) != (xyz ? 3 : 2)) continue;
    std::vector<int> peers;
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (Sees(cell, pivot) && Bits(cand[cell]) == 2) peers.push_back(cell);
    }
    for (std::size_t i = 0; i < peers.size(); ++i) {
      for (std::size_t j = i + 1; j < peers.size(); ++j) {
        const Mask a = cand[peers[i]], b = cand[peers[j]];
        int z = -1;
        if (xyz) {
          if ((a & ~p) == 0 && (b & ~p) == 0 && a != b) z = __builtin_ctzll(a & b);
        } else if (Bits(a & p) == 1 && Bits(b & p) == 1 && (a & p) != (b & p) && (a & ~p) == (b & ~p) &&
                   Bits(a & ~p) == 1) {
          z = __builtin_ctzll(a & ~p);
        }
        if (z < 0) continue;
        std::vector<int> seen{peers[i], peers[j]};
        if (xyz) seen.push_back(pivot);
        std::map<int, Mask> struck = Targets(cand, z, seen);
        struck.erase(pivot);
        if (struck.empty()) continue;
        return Found{xyz ? Technique::XYZWing : Technique::XYWing, z, {}, {peers[i], pivot, peers[j]}, 3, struck};
      }
    }
  }
  return std::nullopt;
}

inline std::optional<Found> XChain(const Candidates& cand, int maxLinks) {
  std::optional<Found> best;
  for (int s = 0; s < 36; ++s) {
    std::vector<int> cells;
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (cand[cell] >> s & 1) cells.push_back(cell);
    }
    const std::size_t n = cells.size();
    // strong[i]: the cells j that are, with i, the only two places of s in a unit.
    std::vector<std::bitset<kCellCount>> strong(n), weakStrong(n);
    std::map<int, std::size_t> index;
    for (std::size_t i = 0; i < n; ++i) index[cells[i]] = i;
    for (int u = 0; u < 108; ++u) {
      const Mask places = LinePlaces(cand, u, s);
      if (Bits(places) != 2) continue;
      const std::array<int, 36> unit = UnitCells(u);
      const int a = unit[__builtin_ctzll(places)], b = unit[63 - __builtin_clzll(places)];
      strong[index[a]].set(static_cast<std::size_t>(b));
      strong[index[b]].set(static_cast<std::size_t>(a));
    }
    // weakStrong[i]: the cells a weak link then a strong one lead to from i.
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        if (Sees(cells[i], cells[j])) weakStrong[i] |= strong[j];
      }
    }
    for (std::size_t a = 0; a < n; ++a) {
      std::bitset<kCellCount> reached = strong[a], seenAt3OrMore;
      std::vector<int> links(kCellCount, 0);
      for (int length = 3; length <= maxLinks; length += 2) {
        std::bitset<kCellCount> next;
        for (std::size_t i = 0; i < n; ++i) {
          if (reached[static_cast<std::size_t>(cells[i])]) next |= weakStrong[i];
        }
        reached = next;
        for (std::size_t j = 0; j < n; ++j) {
          if (reached[static_cast<std::size_t>(cells[j])] && links[cells[j]] == 0) links[cells[j]] = length;
        }
      }
      for (std::size_t e = 0; e < n; ++e) {
        const int length = links[cells[e]];
        if (e == a || length == 0 || (best && length >= best->length)) continue;
        const std::map<int, Mask> struck = Targets(cand, s, {cells[a], cells[e]});
        if (struck.empty()) continue;
        best = Found{Technique::XChain, s, {}, {cells[a], cells[e]}, length, struck};
      }
    }
  }
  return best;
}

inline std::optional<Found> XYChain(const Candidates& cand, int maxCells) {
  // States (cell, symbol it holds) of the cells of two candidates; the
  // fewest links between every two states, Floyd and Warshall's way.
  std::vector<std::pair<int, int>> states;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (Bits(cand[cell]) != 2) continue;
    for (Mask m = cand[cell]; m != 0; m &= m - 1) states.emplace_back(cell, __builtin_ctzll(m));
  }
  const std::size_t n = states.size();
  constexpr int kFar = 1 << 20;
  std::vector<std::vector<int>> d(n, std::vector<int>(n, kFar));
  for (std::size_t i = 0; i < n; ++i) {
    d[i][i] = 0;
    for (std::size_t j = 0; j < n; ++j) {
      // From "cell i holds t" to "cell j, which sees it and can take t, holds its other symbol".
      const auto [ci, t] = states[i];
      const auto [cj, v] = states[j];
      if (Sees(ci, cj) && (cand[cj] >> t & 1) && v != t) d[i][j] = 1;
    }
  }
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) d[i][j] = std::min(d[i][j], d[i][k] + d[k][j]);
  // The starts by first cell, then by x, the symbol that opens the chain:
  // the first cell holds its other symbol, the state's.
  std::vector<std::size_t> starts(n);
  for (std::size_t i = 0; i < n; ++i) starts[i] = i % 2 == 0 ? i + 1 : i - 1;
  std::optional<Found> best;
  for (std::size_t i : starts) {
    const auto [first, held] = states[i];
    const int x = __builtin_ctzll(cand[first] & ~(Mask{1} << held));
    std::optional<Found> fromHere;
    for (std::size_t j = 0; j < n; ++j) {
      const auto [last, holds] = states[j];
      if (last == first || holds != x || d[i][j] >= kFar) continue;
      const int cells = d[i][j] + 1;
      if (cells < 3 || cells > maxCells || (best && cells >= best->length)) continue;
      if (fromHere && cells >= fromHere->length) continue;
      const std::map<int, Mask> struck = Targets(cand, x, {first, last});
      if (!struck.empty()) fromHere = Found{Technique::XYChain, x, {}, {first, last}, cells, struck};
    }
    if (fromHere) best = fromHere;
  }
  return best;
}

}  // namespace mosalix::puzzle::reference
