// The grid as text, for the clipboard: 36 lines of 36 characters, a dot for
// an empty cell, and the reading of what a person pastes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "units.h"

namespace mosalix::game {

// The 36 lines of `cells`, each ended by "\n", a dot for an empty cell.
std::string GridText(const Cells& cells);

// Reads a pasted grid: 36 lines of 36 characters, or one line of 1296; a
// space, a dot or a dash is an empty cell, a lower-case letter its capital.
// Line ends may be "\n" or "\r\n"; empty lines at the end and a line end
// after the last line are allowed. Anything else gives nothing and `error`,
// a French sentence naming the line and the column (counted from 1).
std::optional<Cells> ParseGridText(std::string_view text, std::string& error);

}  // namespace mosalix::game
