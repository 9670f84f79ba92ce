// The engine's geometry checked against plain statements of the grid: a unit
// is a row, a column or a 6 x 6 box of cells row-major, and the tables,
// peers and crossing masks all follow from that.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bits.h"
#include "geometry.h"
#include "units.h"

using namespace mosalix;

namespace {

// The cells of each unit, in position order, from the definitions alone.
std::vector<int> PlainUnit(int unit) {
  std::vector<int> cells;
  const int kind = unit / 36, index = unit % 36;
  for (int row = 0; row < 36; ++row) {
    for (int column = 0; column < 36; ++column) {
      const bool in = kind == 0   ? row == index
                      : kind == 1 ? column == index
                                  : row / 6 == index / 6 && column / 6 == index % 6;
      if (in) cells.push_back(row * 36 + column);
    }
  }
  return cells;
}

TEST(Units, TablesAndFormulasAgreeWithThePlainUnits) {
  for (int unit = 0; unit < kUnitCount; ++unit) {
    const std::vector<int> cells = PlainUnit(unit);
    ASSERT_EQ(cells.size(), 36u) << unit;
    for (int p = 0; p < kSide; ++p) {
      const int cell = cells[p];
      ASSERT_EQ(UnitCell(unit, p), cell) << "unit " << unit << " position " << p;
      ASSERT_EQ(UnitCellAt(unit, p), cell);
      ASSERT_EQ(UnitCells(unit)[p], cell);
      const UnitKind kind = KindOf(unit);
      ASSERT_EQ(CellUnit(cell, kind), unit);
      ASSERT_EQ(CellPosition(cell, kind), p);
      ASSERT_EQ(CellUnits(cell)[static_cast<int>(kind)], unit);
      ASSERT_EQ(CellPositions(cell)[static_cast<int>(kind)], p);
    }
  }
  EXPECT_EQ(UnitOf(UnitKind::Row, 5), 5);
  EXPECT_EQ(UnitOf(UnitKind::Column, 5), 41);
  EXPECT_EQ(UnitOf(UnitKind::Box, 35), 107);
  EXPECT_EQ(IndexInKind(107), 35);
}

TEST(Units, PeersAreTheOtherCellsOfTheThreeUnitsOnce) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    std::set<int> expected;
    for (const int u : CellUnits(cell)) {
      for (const int other : PlainUnit(u)) expected.insert(other);
    }
    expected.erase(cell);
    const auto& peers = CellPeers(cell);
    const std::set<int> got(peers.begin(), peers.end());
    ASSERT_EQ(got.size(), peers.size()) << "a peer twice, cell " << cell;
    ASSERT_EQ(got, expected) << "cell " << cell;
  }
  EXPECT_EQ(kPeerCount, 95);
}

// For every line and each of its segments: the line's cells there are the
// crossed box's cells at LineInBox, and the box sees the line at that segment.
TEST(Units, CrossingMasksNameTheSameSixCells) {
  for (const UnitKind kind : {UnitKind::Row, UnitKind::Column}) {
    for (int index = 0; index < kSide; ++index) {
      const int line = UnitOf(kind, index);
      for (int k = 0; k < kBoxSide; ++k) {
        const int box = BoxAtSegment(kind, index, k);
        std::set<int> fromLine, fromBox;
        for (const int p : SetBits(SegmentMask(k))) fromLine.insert(UnitCell(line, p));
        for (const int p : SetBits(LineInBox(kind, index))) fromBox.insert(UnitCell(UnitOf(UnitKind::Box, box), p));
        ASSERT_EQ(fromLine.size(), 6u);
        ASSERT_EQ(fromLine, fromBox) << "line " << line << " segment " << k;
        ASSERT_EQ(SegmentAtBox(kind, box), k);
        for (const int p : SetBits(SegmentMask(k))) ASSERT_EQ(SegmentOf(p), k);
      }
    }
  }
  for (int i = 0; i < kBoxSide; ++i) {
    for (int p = 0; p < kSide; ++p) {
      EXPECT_EQ(HasBit(BoxRowMask(i), p), RowInBox(p) == i) << p;
      EXPECT_EQ(HasBit(BoxColumnMask(i), p), ColumnInBox(p) == i) << p;
    }
  }
}

TEST(Units, CellNumbersAreIndicesPlusOne) {
  for (int cell : {0, 35, 36, 1295}) {
    EXPECT_EQ(CellNumberOf(cell), cell + 1);
    EXPECT_EQ(CellIndexOf(CellNumberOf(cell)), cell);
    EXPECT_EQ(CellNumber(CellRow(cell), CellColumn(cell)), cell + 1);
    EXPECT_EQ(BoxOfNumber(cell + 1), CellBox(cell));
  }
}

TEST(Bits, CountsAndSetBits) {
  struct Case {
    Mask m;
    std::vector<int> bits;
  };
  for (const Case& c : {Case{0, {}}, Case{Bit(0), {0}}, Case{Bit(35), {35}}, Case{Bit(1) | Bit(7) | Bit(35), {1, 7, 35}},
                        Case{kFullMask, {}}}) {
    std::vector<int> expected = c.bits;
    if (c.m == kFullMask) {
      for (int i = 0; i < 36; ++i) expected.push_back(i);
    }
    std::vector<int> got;
    for (const int i : SetBits(c.m)) got.push_back(i);
    EXPECT_EQ(got, expected);
    const int n = static_cast<int>(expected.size());
    EXPECT_EQ(BitCount(c.m), n);
    EXPECT_EQ(SingleBit(c.m), n == 1);
    EXPECT_TRUE(AtMostBits(c.m, n));
    if (n > 0) {
      EXPECT_FALSE(AtMostBits(c.m, n - 1));
      EXPECT_EQ(LowestBit(c.m), expected.front());
      EXPECT_EQ(BitCount(WithoutLowest(c.m)), n - 1);
    }
  }
}

}  // namespace
