// Grid files (".sdk"): 36 lines of 36 bytes, each a symbol or a space for an
// empty cell, every line ended by CR LF; 1368 bytes as written.
#pragma once

#include <array>
#include <string>

#include "geometry.h"
#include "grid_access.h"

namespace mosalix::gridfile {

// The 1296 cell texts of a file, [n - 1] for cell n: a symbol, or '\0' when empty.
using GridTexts = std::array<char, kCellCount>;

enum class LoadStatus { Complete, OpenFailed, ReadFailed, Invalid };

struct LoadResult {
  LoadStatus status = LoadStatus::Complete;
  std::string message;  // French, names the file and the reason; empty when Complete
  int line = 0;         // Invalid: line of the offending byte, from 1
  int column = 0;       // Invalid: its column, from 1
};

enum class StoreStatus { Complete, CreateFailed, WriteFailed };

struct StoreResult {
  StoreStatus status = StoreStatus::Complete;
  std::string message;  // French, names the file and the system's reason; empty when Complete
};

// Reads and checks the whole file into `texts` without touching any cell.
// On failure `texts` is unspecified.
LoadResult ReadGridFile(const std::string& path, GridTexts& texts);

// Writes every symbol of `texts` into its cell; an empty cell of the file
// leaves its cell unchanged.
void FillCells(const GridTexts& texts, CellTexts& cells);

// ReadGridFile, then FillCells when the file is valid; on failure no cell is touched.
LoadResult Load(const std::string& path, CellTexts& cells);

// Writes the cells as a grid file: into a temporary file beside `path`,
// flushed to disk, then renamed over it. On failure a file already at `path`
// is left exactly as it was.
StoreResult Store(const std::string& path, const CellTexts& cells);

// The name under which the save command writes: a name ending in ".sdk" in
// any case stays; a last-four-characters extension ".xyz" is replaced by
// ".sdk"; any other name gains ".sdk".
std::string FileNameRule(const std::string& name);

}  // namespace mosalix::gridfile
