#include "units.h"

#include <stdexcept>

namespace mosalix {

// Computed by the compiler: the program starts with the tables filled.
constexpr UnitTables kUnitTables{};

void CheckCells(const Cells& cells) {
  for (const char ch : cells) {
    if (ch != '\0' && !IsSymbol(ch)) throw std::invalid_argument("une case contient un caractère qui n'est pas un symbole");
  }
}

}  // namespace mosalix
