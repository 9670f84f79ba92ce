// sdk36 run: the window's solution run on a grid file, without pauses.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "memory_grid.h"
#include "reports.h"
#include "solver.h"

namespace mosalix::cli {
namespace {

std::string Hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour & 0xFFFFFF));
  return text;
}

// The run's actions as trace lines: a placement is a write followed at once
// by the paint of the same cell.
std::string Trace(const std::vector<MemoryGrid::Action>& log) {
  std::string out;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const MemoryGrid::Action& a = log[i];
    if (a.kind == MemoryGrid::Action::Paint) {
      out += "paint " + std::to_string(a.cell) + " " + Hex(a.colour) + "\n";
    } else if (a.kind == MemoryGrid::Action::Write) {
      const bool painted = i + 1 < log.size() && log[i + 1].kind == MemoryGrid::Action::Paint &&
                           log[i + 1].cell == a.cell;
      out += "place " + std::to_string(a.cell) + " " + std::string(1, a.symbol);
      if (painted) out += " " + Hex(log[++i].colour);
      out += "\n";
    }
  }
  return out;
}

}  // namespace

ExitStatus Run(const Arguments& arguments) {
  std::string switches = "01111";
  if (arguments.Has("--switches")) {
    switches = arguments.Text("--switches");
    if (switches.size() != 5 || switches.find_first_not_of("01") != std::string::npos) {
      throw Failure{"L'option « --switches » attend cinq caractères 0 ou 1 (T0 à T4), pas " + Quoted(switches) + "."};
    }
  }
  const bool trace = arguments.Has("--trace");
  const bool haveOutput = arguments.Has("-o");

  MemoryGrid grid;
  gridfile::FillCells(ReadGrid(arguments.Operand()), grid);
  for (std::size_t t = 0; t < 5; ++t) grid.switches[t] = switches[t] == '1';
  grid.recording = trace;
  SolutionRun(grid);

  // The file first: a run whose grid cannot be saved prints nothing.
  if (haveOutput) StoreGrid(arguments.Text("-o"), grid);
  if (trace) {
    Print(Trace(grid.log));
  } else if (!haveOutput) {
    Print(gridfile::GridFileText(grid, "\n"));
  }
  return ExitStatus::Success;
}

}  // namespace mosalix::cli
