#include <gtest/gtest.h>

#include "geometry.h"
#include "symbols.h"

using namespace mosalix;

TEST(Symbols, IndexAndSymbolAreInverse) {
  for (char s : Symbols) {
    const int index = SymbolIndex(std::string(1, s));
    EXPECT_EQ(Symbols[index - 1], s);
    EXPECT_EQ(IndexSymbol(index - 1), std::string(1, s));
  }
  EXPECT_EQ(SymbolIndex("0"), 1);
  EXPECT_EQ(SymbolIndex("9"), 10);
  EXPECT_EQ(SymbolIndex("A"), 11);
  EXPECT_EQ(SymbolIndex("Z"), 36);
}
