#include <gtest/gtest.h>

#include "free_tables.h"
#include "memory_grid.h"
#include "symbols.h"

using namespace mosalix;

TEST(FreeTables, EmptyGridLeavesEveryCandidate) {
  MemoryGrid grid;
  BuildFreeTables(grid);
  for (int n = 1; n <= kCellCount; ++n) ASSERT_EQ(CellCandidates(n), Symbols);
}
