// Masks: sets of small numbers (symbols 0..35 of a cell, positions 0..35 of
// a unit) as the bits of one 64-bit word, bit i standing for number i. The
// full mask of a unit or a cell is kFullMask in units.h.
//
// No population count instruction: without -mpopcnt the compiler makes
// __builtin_popcountll a library call, too slow for the inner loops. BitCount
// adds the bits in parallel instead (a few shifts, masks and one multiply,
// without branches): as cheap as clearing the lowest bit in a loop on a mask
// of two or three bits, and cheaper from four on, as the subsets' searches
// of the deduction engine meet them.
#pragma once

#include <cassert>
#include <cstdint>

namespace mosalix {

using Mask = std::uint64_t;

constexpr Mask Bit(int i) { return Mask{1} << i; }
constexpr bool HasBit(Mask m, int i) { return (m >> i & 1) != 0; }
// The number of the lowest bit; m must not be empty.
inline int LowestBit(Mask m) {
  assert(m != 0);
  return __builtin_ctzll(m);
}
// The number of the highest bit; m must not be empty.
inline int HighestBit(Mask m) {
  assert(m != 0);
  return 63 - __builtin_clzll(m);
}
constexpr Mask WithoutLowest(Mask m) { return m & (m - 1); }
constexpr bool SingleBit(Mask m) { return m != 0 && WithoutLowest(m) == 0; }

constexpr int BitCount(Mask m) {
  m -= (m >> 1) & 0x5555555555555555ull;
  m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((m * 0x0101010101010101ull) >> 56);
}
// Whether m holds k bits or fewer.
constexpr bool AtMostBits(Mask m, int k) { return BitCount(m) <= k; }

// The numbers of the set bits, lowest first: `for (int i : SetBits(m))`.
class SetBits {
 public:
  class Iterator {
   public:
    explicit constexpr Iterator(Mask m) : m_(m) {}
    int operator*() const { return LowestBit(m_); }
    constexpr Iterator& operator++() {
      m_ = WithoutLowest(m_);
      return *this;
    }
    constexpr bool operator!=(const Iterator& other) const { return m_ != other.m_; }

   private:
    Mask m_;
  };
  explicit constexpr SetBits(Mask m) : m_(m) {}
  constexpr Iterator begin() const { return Iterator(m_); }
  constexpr Iterator end() const { return Iterator(0); }

 private:
  Mask m_;
};

}  // namespace mosalix
