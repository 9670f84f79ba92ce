// Bit helpers on the 36-bit masks of the solver (bit i: member i of a group,
// or symbol i of a cell). No population count: without -mpopcnt the
// compiler makes it a library call, too slow for the inner loops.
#pragma once

#include <cstdint>

namespace mosalix::search {

using Mask = std::uint64_t;

inline constexpr Mask kAllMembers = (Mask{1} << 36) - 1;

constexpr Mask Bit(int i) { return Mask{1} << i; }
inline int LowestBit(Mask m) { return __builtin_ctzll(m); }  // m != 0
constexpr bool SingleBit(Mask m) { return m != 0 && (m & (m - 1)) == 0; }
constexpr Mask WithoutLowest(Mask m) { return m & (m - 1); }

}  // namespace mosalix::search
