// The 36 symbols of a giant grid and the two ways of counting them.
#pragma once

#include <string>
#include <string_view>

namespace mosalix {

// Symbol i (1..36) is Symbols[i - 1]: the ten digits, then the 26 capitals.
inline constexpr std::string_view Symbols = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr int kSymbolCount = 36;

constexpr bool IsSymbol(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z');
}

// Symbol index 1..36 of the first character of `text`. The caller guarantees
// that text is non-empty and starts with a symbol; for any other character the
// value is meaningless and must not address a free-symbol string.
constexpr int SymbolIndex(char first) { return first < 58 ? first - 47 : first - 54; }
inline int SymbolIndex(std::string_view text) { return SymbolIndex(text.front()); }

// Symbol number 0..35 to its character.
constexpr char IndexSymbolChar(int number) {
  return static_cast<char>(number < 10 ? 48 + number : 55 + number);
}
// Symbol number 0..35 to a one-character string, ready to go into a cell.
inline std::string IndexSymbol(int number) { return std::string(1, IndexSymbolChar(number)); }

}  // namespace mosalix
