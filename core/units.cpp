#include "units.h"

namespace mosalix {

// Computed by the compiler: the program starts with the tables filled.
constexpr UnitTables kUnitTables{};

}  // namespace mosalix
