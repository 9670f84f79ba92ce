// What the tests of sdk36's puzzle commands (rate, generate, hint, explain)
// share: sdk36 run in a scratch folder, the sample grids, and grids saved
// there.
#pragma once

#include <string>
#include <vector>

#include "gridfile.h"
#include "memory_grid.h"
#include "process.h"
#include "puzzle_grids.h"

namespace mosalix::puzzle {

class PuzzleCliTest : public proctest::ScratchFolderTest {
 protected:
  // Runs sdk36 with `args`; with `interruptAfterMs` >= 0, sends it SIGINT
  // (Ctrl-C) that long after its start.
  proctest::Outcome Run(const std::vector<std::string>& args, int interruptAfterMs = -1) {
    return proctest::Run(SDK36_PATH, args, dir_, interruptAfterMs);
  }

  std::string Grid(const std::string& name) { return std::string(PUZZLE_TEST_GRIDS) + "/" + name; }
  std::string Bench(const std::string& name) { return std::string(MOSALIX_TEST_GRID_DIR) + "/bench36/" + name; }

  // Writes `cells` as a grid file in the temporary folder.
  std::string Save(const std::string& name, const Cells& cells) {
    const std::string path = (dir_ / name).string();
    MemoryGrid grid;
    gridfile::FillCells(cells, grid);
    EXPECT_EQ(gridfile::Store(path, grid).status, gridfile::StoreStatus::Complete);
    return path;
  }
};

}  // namespace mosalix::puzzle
