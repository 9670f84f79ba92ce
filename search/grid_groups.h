// The grid as 46,656 boolean variables and 5,184 "exactly one" groups.
//
// Variable v = cell * 36 + s (cell 0..1295 row-major, symbol number s 0..35)
// is true when the cell holds the symbol. Every variable is a member of four
// groups, and every group has 36 members, of which exactly one is true:
//   kind 0, cell group c (g = c):                members s,      bit s
//   kind 1, row r and symbol s (g = 1296 + r*36 + s):    cells of row r,    bit = column
//   kind 2, column c and symbol s (g = 2592 + c*36 + s): cells of column c, bit = row
//   kind 3, box b and symbol s (g = 3888 + b*36 + s):    cells of box b,    bit = position in the box
// A group's members are addressed by their bit (0..35); MemberVar turns a
// (group, bit) into the variable.
#pragma once

#include <array>
#include <cstdint>

#include "geometry.h"

namespace mosalix::search {

inline constexpr int kVars = kCellCount * 36;
inline constexpr int kGroups = 4 * kCellCount;
inline constexpr int kGroupsPerKind = kCellCount;

constexpr int CellOfVar(int v) { return v / 36; }
constexpr int SymbolOfVar(int v) { return v % 36; }

// The four groups of a variable and its bit in each, in kind order.
struct VarGroups {
  int group[4];
  int bit[4];
};

class GroupTables {
 public:
  constexpr GroupTables() {
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int r = cell / kSide, c = cell % kSide;
      row_[cell] = static_cast<std::uint8_t>(r);
      column_[cell] = static_cast<std::uint8_t>(c);
      box_[cell] = static_cast<std::uint8_t>(BoxOf(r, c));
      position_[cell] = static_cast<std::uint8_t>(PositionInBox(r, c));
    }
    for (int i = 0; i < 36; ++i) {
      offset_[0][i] = i;
      offset_[1][i] = i * 36;
      offset_[2][i] = i * 36 * 36;
      offset_[3][i] = ((i / 6) * 36 + i % 6) * 36;
    }
    for (int x = 0; x < kGroupsPerKind; ++x) {
      const int unit = x / 36, s = x % 36;
      base_[x] = x * 36;
      base_[kGroupsPerKind + x] = unit * 36 * 36 + s;
      base_[2 * kGroupsPerKind + x] = unit * 36 + s;
      base_[3 * kGroupsPerKind + x] = (CellOfBoxPosition(unit, 0) - 1) * 36 + s;
    }
  }

  constexpr VarGroups Of(int v) const {
    const int cell = v / 36, s = v % 36;
    const int r = row_[cell], c = column_[cell], b = box_[cell];
    return VarGroups{{cell, kGroupsPerKind + r * 36 + s, 2 * kGroupsPerKind + c * 36 + s, 3 * kGroupsPerKind + b * 36 + s},
                     {s, c, r, position_[cell]}};
  }
  constexpr int MemberVar(int g, int bit) const { return base_[g] + offset_[g / kGroupsPerKind][bit]; }
  constexpr int Row(int cell) const { return row_[cell]; }
  constexpr int Column(int cell) const { return column_[cell]; }
  constexpr int Box(int cell) const { return box_[cell]; }
  constexpr int Position(int cell) const { return position_[cell]; }

 private:
  std::uint8_t row_[kCellCount]{}, column_[kCellCount]{}, box_[kCellCount]{}, position_[kCellCount]{};
  int offset_[4][36]{};
  int base_[kGroups]{};
};

inline constexpr GroupTables kGroupTables{};

}  // namespace mosalix::search
