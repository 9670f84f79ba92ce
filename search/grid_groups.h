// The grid as 46,656 boolean variables and 5,184 "exactly one" groups.
//
// Variable v = cell * 36 + s (cell 0..1295 row-major, symbol number s 0..35)
// is true when the cell holds the symbol. Every variable is a member of four
// groups, and every group has 36 members, of which exactly one is true:
//   kind 0, cell c (g = c):                               its symbols,       bit = symbol
//   kind 1, row r and symbol s (g = 1296 + r*36 + s):     cells of row r,    bit = column
//   kind 2, column c and symbol s (g = 2592 + c*36 + s):  cells of column c, bit = row
//   kind 3, box b and symbol s (g = 3888 + b*36 + s):     cells of box b,    bit = position in the box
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

// The four groups of a variable and its bit in each, in kind order.
struct VarGroups {
  int group[4];
  int bit[4];
};

class GroupTables {
 public:
  constexpr GroupTables() {
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int r = cell / kSide, c = cell % kSide, b = BoxOf(r, c);
      cells_[cell] = CellSlot{static_cast<std::uint16_t>(kGroupsPerKind + r * 36),
                              static_cast<std::uint16_t>(2 * kGroupsPerKind + c * 36),
                              static_cast<std::uint16_t>(3 * kGroupsPerKind + b * 36),
                              static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r),
                              static_cast<std::uint8_t>(PositionInBox(r, c)), 0};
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
    for (int g = 0; g < kGroups; ++g) members_[g] = offset_[g / kGroupsPerKind];
  }

  constexpr VarGroups Of(int v) const {
    const int cell = v / 36, s = v % 36;
    const CellSlot& slot = cells_[cell];
    return VarGroups{{cell, slot.rowGroup + s, slot.columnGroup + s, slot.boxGroup + s},
                     {s, slot.column, slot.row, slot.position}};
  }
  // Clears (sets) variable v's bit in the masks of its four groups.
  void ClearMember(std::uint64_t* masks, int v) const {
    const int cell = v / 36, s = v % 36;
    const CellSlot& slot = cells_[cell];
    masks[cell] &= ~(std::uint64_t{1} << s);
    masks[slot.rowGroup + s] &= ~(std::uint64_t{1} << slot.column);
    masks[slot.columnGroup + s] &= ~(std::uint64_t{1} << slot.row);
    masks[slot.boxGroup + s] &= ~(std::uint64_t{1} << slot.position);
  }
  void SetMember(std::uint64_t* masks, int v) const {
    const int cell = v / 36, s = v % 36;
    const CellSlot& slot = cells_[cell];
    masks[cell] |= std::uint64_t{1} << s;
    masks[slot.rowGroup + s] |= std::uint64_t{1} << slot.column;
    masks[slot.columnGroup + s] |= std::uint64_t{1} << slot.row;
    masks[slot.boxGroup + s] |= std::uint64_t{1} << slot.position;
  }
  // The variable of member `bit` of group g.
  constexpr int MemberVar(int g, int bit) const { return base_[g] + members_[g][bit]; }
  // The same for several members of one group: Base(g) + Offsets(g)[bit].
  constexpr int Base(int g) const { return base_[g]; }
  constexpr const int* Offsets(int g) const { return members_[g]; }

 private:
  // Per cell: the first group of its row, column and box (add the symbol),
  // and its bit in each.
  struct CellSlot {
    std::uint16_t rowGroup, columnGroup, boxGroup;
    std::uint8_t column, row, position, unused;
  };
  CellSlot cells_[kCellCount]{};
  int offset_[4][36]{};      // per kind: variable offset of member i from the group's base
  int base_[kGroups]{};      // per group: variable of member 0
  const int* members_[kGroups]{};  // per group: its kind's row of offset_
};

inline constexpr GroupTables kGroupTables{};

}  // namespace mosalix::search
