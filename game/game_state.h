// What a game keeps besides the cells' symbols: the puzzle's givens, the
// notes, the candidates struck by applied hints, the cells' colours, the time
// played, the puzzle's seed and level. Every array is by cell index 0..1295.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "grid_access.h"
#include "units.h"

namespace mosalix::game {

// A colour as the cells take it (0xRRGGBB), or kDefaultColour: the default of
// its kind (the system's window background, the black of a symbol).
inline constexpr Rgb kDefaultColour = 0xFFFFFFFFu;

// Per cell, bit s for symbol number s (0..35).
using CellMasks = std::array<Mask, kCellCount>;

struct GameState {
  Cells cells{};   // the grid as it stands; '\0' for an empty cell
  Cells givens{};  // the puzzle's givens; all '\0' when the game has no puzzle
  CellMasks notes{};   // the person's pencil marks
  CellMasks struck{};  // candidates struck by the hints applied
  std::array<Rgb, kCellCount> background{};  // kDefaultColour or a painted colour
  std::array<Rgb, kCellCount> symbol{};      // kDefaultColour or a chosen colour
  std::int64_t elapsedMs = 0;                // time played
  std::optional<std::uint64_t> seed;         // the seed of a generated puzzle
  std::string level;                         // its level ("facile" … "extrême"), or empty

  GameState() {
    background.fill(kDefaultColour);
    symbol.fill(kDefaultColour);
  }
};

}  // namespace mosalix::game
