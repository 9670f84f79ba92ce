// The solution run behind the "Solution" button: cycles of the main pass
// (single candidates) and the row, column and box passes (hidden singles)
// until a cycle places nothing.
#pragma once

#include "grid_access.h"

namespace mosalix {

// Set by Escape, cleared at the start of each run, polled at every cell visit.
extern bool StopRequested;

// The solver's palette; it paints these colours and no others.
namespace palette {
inline constexpr Rgb kMainNoCandidate = 0x0000FF;    // blue
inline constexpr Rgb kOneCandidate = 0xC0DCC0;       // pale green, T0
inline constexpr Rgb kTwoCandidates = 0xFFD1A4;      // light orange, T0
inline constexpr Rgb kThreeCandidates = 0xFFCACA;    // light pink, T0
inline constexpr Rgb kMainPlaced = 0x00FFFF;         // aqua
inline constexpr Rgb kRowNoCandidate = 0x808000;     // olive
inline constexpr Rgb kRowPlaced = 0xFFFF00;          // yellow
inline constexpr Rgb kColumnNoCandidate = 0x008000;  // green
inline constexpr Rgb kColumnPlaced = 0x00FF00;       // lime
inline constexpr Rgb kBoxNoCandidate = 0x800080;     // purple
inline constexpr Rgb kBoxPlaced = 0xA6CAF0;          // sky blue
}  // namespace palette

// The pause after every placement, in milliseconds.
inline constexpr int kPlacementPauseMs = 500;

// One whole solution run on `grid`. Disables "Solution", clears StopRequested,
// rebuilds the free tables, runs the cycles, and enables "Solution" again on
// every way out; an exception from the grid goes on to the caller after that.
// A stop request ends it at the next cell visit; a replacement of the grid
// (GridAccess::Replacements) ends it right after the event handling that
// saw it, before it writes or paints anything more.
void SolutionRun(GridAccess& grid);

}  // namespace mosalix
