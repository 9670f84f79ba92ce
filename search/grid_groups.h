// The grid as 46,656 boolean variables and 5,184 "exactly one" groups.
//
// Variable v = cell * 36 + s (cell index and symbol number, units.h) is true
// when the cell holds the symbol. Every variable is a member of four groups,
// one of each group kind, and every group has 36 members, of which exactly
// one is true:
//   kind 0, the cell's group (g = cell):                 its symbols, bit = symbol
//   kinds 1-3, a unit's group for symbol s, kind 1 + UnitKind
//   (g = 1296 + unit * 36 + s, unit 0..107):             the unit's cells, bit = position in the unit
// so rows come at 1296, columns at 2592 and boxes at 3888. A group's members
// are addressed by their bit (0..35); MemberVar turns a (group, bit) into
// the variable.
#pragma once

#include <cstdint>

#include "units.h"

namespace mosalix::search {

inline constexpr int kVars = kCellCount * kSymbolCount;
inline constexpr int kGroupKinds = 1 + kUnitKindCount;
inline constexpr int kGroupsPerKind = kCellCount;
inline constexpr int kGroups = kGroupKinds * kGroupsPerKind;

constexpr int VarOfCell(int cell, int s) { return cell * kSymbolCount + s; }
constexpr int UnitGroup(int unit, int s) { return kCellCount + unit * kSymbolCount + s; }
constexpr int GroupKind(int g) { return g / kGroupsPerKind; }

// The four groups of a variable and its bit in each, in kind order, and the
// box of its cell.
struct VarGroups {
  int group[kGroupKinds];
  int bit[kGroupKinds];
  int box;
};

class GroupTables {
 public:
  constexpr GroupTables() {
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int r = CellRow(cell), c = CellColumn(cell), b = CellBox(cell);
      cells_[cell] = CellSlot{static_cast<std::uint16_t>(UnitGroup(UnitOf(UnitKind::Row, r), 0)),
                              static_cast<std::uint16_t>(UnitGroup(UnitOf(UnitKind::Column, c), 0)),
                              static_cast<std::uint16_t>(UnitGroup(UnitOf(UnitKind::Box, b), 0)),
                              static_cast<std::uint8_t>(CellPosition(cell, UnitKind::Row)),
                              static_cast<std::uint8_t>(CellPosition(cell, UnitKind::Column)),
                              static_cast<std::uint8_t>(CellPosition(cell, UnitKind::Box)),
                              static_cast<std::uint8_t>(b)};
    }
    // Member i of every unit of one kind lies as far from member 0 as in the kind's first unit.
    for (int i = 0; i < kSide; ++i) {
      offset_[0][i] = i;
      for (int k = 0; k < kUnitKindCount; ++k) {
        const int first = UnitOf(kUnitKinds[k], 0);
        offset_[1 + k][i] = VarOfCell(UnitCellAt(first, i), 0) - VarOfCell(UnitCellAt(first, 0), 0);
      }
    }
    for (int cell = 0; cell < kCellCount; ++cell) base_[cell] = VarOfCell(cell, 0);
    for (int unit = 0; unit < kUnitCount; ++unit) {
      for (int s = 0; s < kSymbolCount; ++s) base_[UnitGroup(unit, s)] = VarOfCell(UnitCellAt(unit, 0), s);
    }
    for (int g = 0; g < kGroups; ++g) members_[g] = offset_[GroupKind(g)];
  }

  constexpr VarGroups Of(int v) const {
    const int cell = v / kSymbolCount, s = v % kSymbolCount;
    const CellSlot& slot = cells_[cell];
    return VarGroups{{cell, slot.rowGroup + s, slot.columnGroup + s, slot.boxGroup + s},
                     {s, slot.column, slot.row, slot.position},
                     slot.box};
  }
  // Clears (sets) variable v's bit in the masks of its four groups.
  void ClearMember(Mask* masks, int v) const {
    const int cell = v / kSymbolCount, s = v % kSymbolCount;
    const CellSlot& slot = cells_[cell];
    masks[cell] &= ~Bit(s);
    masks[slot.rowGroup + s] &= ~Bit(slot.column);
    masks[slot.columnGroup + s] &= ~Bit(slot.row);
    masks[slot.boxGroup + s] &= ~Bit(slot.position);
  }
  void SetMember(Mask* masks, int v) const {
    const int cell = v / kSymbolCount, s = v % kSymbolCount;
    const CellSlot& slot = cells_[cell];
    masks[cell] |= Bit(s);
    masks[slot.rowGroup + s] |= Bit(slot.column);
    masks[slot.columnGroup + s] |= Bit(slot.row);
    masks[slot.boxGroup + s] |= Bit(slot.position);
  }
  // The variable of member `bit` of group g.
  constexpr int MemberVar(int g, int bit) const { return base_[g] + members_[g][bit]; }
  // The same for several members of one group: Base(g) + Offsets(g)[bit].
  constexpr int Base(int g) const { return base_[g]; }
  constexpr const int* Offsets(int g) const { return members_[g]; }

 private:
  // Per cell: the first group of its row, column and box (add the symbol),
  // its bit in each (its position in the unit), and its box.
  struct CellSlot {
    std::uint16_t rowGroup, columnGroup, boxGroup;
    std::uint8_t column, row, position, box;
  };
  CellSlot cells_[kCellCount]{};
  int offset_[kGroupKinds][kSide]{};  // per kind: variable offset of member i from the group's base
  int base_[kGroups]{};               // per group: variable of member 0
  const int* members_[kGroups]{};     // per group: its kind's row of offset_
};

inline constexpr GroupTables kGroupTables{};

}  // namespace mosalix::search
