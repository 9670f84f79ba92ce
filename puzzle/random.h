// The generator's own source of randomness, written out so that a seed gives
// the same puzzles with every compiler and standard library: splitmix64 to
// spread the seed, xoshiro256** for the stream, and integer-only draws (no
// floating point, no std distributions).
#pragma once

#include <cstdint>
#include <utility>

namespace mosalix::puzzle {

// One step of splitmix64: advances `state` and returns the next output.
inline std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// xoshiro256** (Blackman and Vigna), its four words filled by splitmix64 from
// the seed, so that every seed, 0 included, gives a non-zero state.
class Random {
 public:
  explicit Random(std::uint64_t seed) {
    for (std::uint64_t& word : s_) word = SplitMix64(seed);
  }

  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // Uniform in [0, n) for n >= 1, by rejection of the incomplete last block
  // of 2^64 (unbiased, and the same sequence of draws everywhere).
  std::uint64_t Below(std::uint64_t n) {
    const std::uint64_t limit = -n % n;  // 2^64 mod n
    for (;;) {
      const std::uint64_t x = Next();
      if (x >= limit) return x % n;
    }
  }

  // Fisher-Yates, from the last element down.
  template <typename T, std::size_t N>
  void Shuffle(T (&items)[N]) { Shuffle(items, N); }
  template <typename T>
  void Shuffle(T* items, std::size_t count) {
    for (std::size_t i = count; i > 1; --i) {
      const std::size_t j = static_cast<std::size_t>(Below(i));
      std::swap(items[i - 1], items[j]);
    }
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

}  // namespace mosalix::puzzle
