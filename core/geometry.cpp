/*
 * Converts cell numbers to names and back; parsing accepts exactly the names formatted from
 * 1..1296.
 */
#include "geometry.h"

namespace mosalix {

std::string CellName(int n) { return "Edit" + std::to_string(n); }

int CellNumberFromName(std::string_view name) {
  constexpr std::string_view prefix = "Edit";
  // Four digits at most keep n below 10000; "Edit07" yields 0.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 4 ||
      name.substr(0, prefix.size()) != prefix || name[prefix.size()] == '0')
    return 0;
  int n = 0;
  for (char ch : name.substr(prefix.size())) {
    if (ch < '0' || ch > '9') return 0;
    n = n * 10 + (ch - '0');
  }
  return n <= kCellCount ? n : 0;
}

}  // namespace mosalix
