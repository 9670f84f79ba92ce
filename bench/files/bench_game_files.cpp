// Saving and opening a game file (".sdkp") of a full game: a puzzle with its
// givens, entries typed in a third of the other cells, notes on every empty
// cell (the candidates its filled peers leave), candidates struck by hints on
// half of them, a background colour on every cell and a symbol colour on every
// entry, the time, the seed and the level. Also the largest game the writer
// can make (36 notes and 36 struck candidates on every cell, both colours
// everywhere).
//
// Prints, for each, the file's size and the median and the slowest of:
// - save: game::SaveGameFile (the text, then the safe write of the grid
//   files: temporary file, fsync, rename), alternated in the same loop with
//   the reference, gridfile::Store of the same cells as a ".sdk" file, and
//   their ratio;
// - disk: the same bytes written to a new file and flushed (fsync), what
//   the disk alone takes of a save;
// - format: game::FormatGameFile alone (no disk);
// - open: game::LoadGameFile (read and parse, the file in the page cache);
// - parse: game::ParseGameFile alone.
// Options: --rounds N (200 by default); --dir FOLDER where the files are
// written (a new folder under $TMPDIR by default; give one on the disk the
// window's state goes to, ~/.local/state, to time that disk's fsync).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game_file.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "symbols.h"

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Times {
  std::vector<double> ms;
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  }
  double Slowest() const { return *std::max_element(ms.begin(), ms.end()); }
};

// A valid solved grid: row r is the alphabet shifted by 6 (r mod 6) + r div 6.
char Solved(int cell) {
  return Symbols[static_cast<std::size_t>((6 * (CellRow(cell) % 6) + CellRow(cell) / 6 + CellColumn(cell)) % 36)];
}

game::GameState FullGame() {
  std::mt19937_64 random(35);
  game::GameState state;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::size_t at = static_cast<std::size_t>(cell);
    const unsigned pick = static_cast<unsigned>(random() % 100);
    if (pick < 45) state.givens[at] = state.cells[at] = Solved(cell);      // the puzzle
    else if (pick < 63) state.cells[at] = Solved(cell);                    // an entry
    state.background[at] = static_cast<Rgb>(random() & 0xFFFFFF);
    if (state.cells[at] != '\0' && state.givens[at] == '\0') state.symbol[at] = static_cast<Rgb>(random() & 0xFFFFFF);
  }
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::size_t at = static_cast<std::size_t>(cell);
    if (state.cells[at] != '\0') continue;
    Mask left = kFullMask;
    for (int other = 0; other < kCellCount; ++other) {
      const char ch = state.cells[static_cast<std::size_t>(other)];
      if (ch != '\0' && (CellRow(other) == CellRow(cell) || CellColumn(other) == CellColumn(cell) ||
                         CellBox(other) == CellBox(cell))) {
        left &= ~(Mask{1} << (SymbolIndex(ch) - 1));
      }
    }
    state.notes[at] = left;
    if (random() % 2 == 0) state.struck[at] = left & random() & ~(Mask{1} << (SymbolIndex(Solved(cell)) - 1));
  }
  state.elapsedMs = 4 * 3600 * 1000 + 12 * 60 * 1000 + 345;
  state.seed = 1234567890123u;
  state.level = "difficile";
  return state;
}

game::GameState LargestGame() {
  game::GameState state = FullGame();
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::size_t at = static_cast<std::size_t>(cell);
    state.notes[at] = state.struck[at] = kFullMask;
    state.background[at] = 0x123456;
    state.symbol[at] = 0xABCDEF;
  }
  return state;
}

void Bench(const char* name, const game::GameState& state, const fs::path& dir, int rounds) {
  const std::string game = (dir / "partie.sdkp").string();
  const std::string grid = (dir / "grille.sdk").string();
  MemoryGrid cells;
  for (int cell = 0; cell < kCellCount; ++cell) cells.WriteCellText(CellNumberOf(cell), state.cells[static_cast<std::size_t>(cell)]);

  Times save, reference, flush, format, opening, parse;
  std::string error;
  std::size_t size = 0;
  bool same = true;
  for (int round = 0; round < rounds; ++round) {
    // Ours and the reference alternated, so that the disk's moods fall on both.
    auto start = Clock::now();
    if (!game::SaveGameFile(game, state, error)) {
      std::printf("%s: save failed: %s\n", name, error.c_str());
      return;
    }
    save.ms.push_back(Ms(Clock::now() - start));
    start = Clock::now();
    if (gridfile::Store(grid, cells).status != gridfile::StoreStatus::Complete) {
      std::printf("%s: reference store failed\n", name);
      return;
    }
    reference.ms.push_back(Ms(Clock::now() - start));

    start = Clock::now();
    const std::string bytes = game::FormatGameFile(state);
    format.ms.push_back(Ms(Clock::now() - start));
    size = bytes.size();

    // What the disk alone takes: the same bytes written to a new file and
    // flushed, with no rename and no flush of the folder.
    const std::string plain = (dir / "flush.tmp").string();
    start = Clock::now();
    const int fd = open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool flushed = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                         fsync(fd) == 0;
    if (fd >= 0) close(fd);
    flush.ms.push_back(Ms(Clock::now() - start));
    unlink(plain.c_str());
    if (!flushed) {
      std::printf("%s: the flush reference failed\n", name);
      return;
    }

    start = Clock::now();
    const std::optional<game::GameFileRead> loaded = game::LoadGameFile(game, error);
    opening.ms.push_back(Ms(Clock::now() - start));
    start = Clock::now();
    const std::optional<game::GameFileRead> parsed = game::ParseGameFile(bytes, error);
    parse.ms.push_back(Ms(Clock::now() - start));
    same = same && loaded && parsed && loaded->leftOut.empty() && loaded->state.notes == state.notes &&
           loaded->state.struck == state.struck && loaded->state.cells == state.cells &&
           loaded->state.background == state.background && loaded->state.symbol == state.symbol;
  }
  const double saveMedian = save.Median(), referenceMedian = reference.Median();
  std::printf("%s: %zu bytes, %d rounds, read back %s\n", name, size, rounds, same ? "the same" : "DIFFERENT");
  std::printf("  save (SaveGameFile, fsync included)  median %.3f ms, slowest %.3f ms\n", saveMedian, save.Slowest());
  std::printf("  reference: .sdk Store of the cells   median %.3f ms, slowest %.3f ms; ratio of medians %.2f\n",
              referenceMedian, reference.Slowest(), saveMedian / referenceMedian);
  std::printf("  disk: write + fsync of the bytes     median %.3f ms, slowest %.3f ms\n", flush.Median(), flush.Slowest());
  std::printf("  format (FormatGameFile, no disk)     median %.3f ms, slowest %.3f ms\n", format.Median(), format.Slowest());
  std::printf("  open (LoadGameFile)                  median %.3f ms, slowest %.3f ms\n", opening.Median(), opening.Slowest());
  std::printf("  parse (ParseGameFile, no disk)       median %.3f ms, slowest %.3f ms\n", parse.Median(), parse.Slowest());
  fs::remove(game);
  fs::remove(grid);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 200;
  fs::path dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench_game_files [--rounds N] [--dir FOLDER]\n");
      return 2;
    }
  }
  bool made = false;
  if (dir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "bench-game-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    dir = pattern;
    made = true;
  }
  std::printf("folder %s\n", dir.c_str());
  Bench("full game", FullGame(), dir, rounds);
  Bench("largest game", LargestGame(), dir, rounds);
  if (made) fs::remove_all(dir);
  return 0;
}
