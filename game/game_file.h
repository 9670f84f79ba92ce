// Game files (".sdkp"): a game kept between sessions. The first 36 lines are
// the grid as it stands, exactly as a ".sdk" file holds it, so that every
// ".sdk" reader takes the grid from a game file; the lines after them keep
// the rest of the game (game_state.h), under a version number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_state.h"
#include "gridfile.h"

namespace mosalix::game {

// The version of the game lines this program writes, and the most it reads
// of a file: what lies past it is left out (the grid must end within it).
inline constexpr int kGameFileVersion = 1;
inline constexpr std::size_t kMaxGameFileBytes = gridfile::kMaxGridFileBytes;

// The bytes of a game file for `state`.
std::string FormatGameFile(const GameState& state);

struct GameFileRead {
  GameState state;
  // French sentences, one for each part of the file the reader did not
  // understand and left out (a newer version, a hand-edited line); empty
  // when everything was taken.
  std::vector<std::string> leftOut;
  // The version of the game lines read; 0 when the file holds its grid
  // alone (a ".sdk" file, or lines after the grid that are no game's).
  int version = 0;
};

// Reads a game file's bytes. Nothing (and `error`, a French sentence) when
// its first 36 lines are not a grid; otherwise the grid and all it could
// take of the rest, what it left out being said in `leftOut`.
std::optional<GameFileRead> ParseGameFile(std::string_view bytes, std::string& error);

// The same from the file `path` (read as the grid files are read), and its
// writing through a temporary file renamed over the target; false and a
// French `error` naming the file when the write fails.
// `kinds` as gridfile::ReadGridFile takes it (the window: RegularOnly).
// The write is gridfile::StoreBytes's, under `options`.
std::optional<GameFileRead> LoadGameFile(const std::string& path, std::string& error,
                                         gridfile::FileKinds kinds = gridfile::FileKinds::Any);
bool SaveGameFile(const std::string& path, const GameState& state, std::string& error,
                  const gridfile::StoreOptions& options = {});

// Whether a file name ends in ".sdkp" (any case), and the name a chosen one
// is saved under: ".sdkp" added or put in place of a ".sdk" extension.
bool IsGameFileName(std::string_view name);
std::string GameFileName(const std::string& chosen);

}  // namespace mosalix::game
