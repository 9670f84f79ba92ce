// Helpers for reading a solution run's action log.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "grid_access.h"
#include "memory_grid.h"
#include "solver.h"

namespace mosalix::testing {

using Action = MemoryGrid::Action;
using Log = std::vector<Action>;

inline Action Visit() { return {Action::ProcessEvents, 0, 0, 0, 0}; }
inline Action WriteOf(int n, char s) { return {Action::Write, n, s, 0, 0}; }
inline Action PaintOf(int n, Rgb colour) { return {Action::Paint, n, 0, colour, 0}; }
inline Action PauseOf(int ms) { return {Action::Pause, 0, 0, 0, ms}; }
inline Action EnableAction() { return {Action::Enable, 0, 0, 0, 0}; }
inline Action DisableAction() { return {Action::Disable, 0, 0, 0, 0}; }

// Sets T0..T4 from a string of five '0'/'1', T0 first.
inline void SetSwitches(MemoryGrid& grid, const std::string& bits) {
  for (int i = 0; i < 5; ++i) grid.switches[i] = bits.at(i) == '1';
}

inline int CountOf(const Log& log, Action::Kind kind) {
  int count = 0;
  for (const Action& a : log) count += a.kind == kind;
  return count;
}

struct Placement {
  int cell;
  char symbol;
  Rgb colour;
  int eventsBefore;  // ProcessEvents actions before the write
  bool operator==(const Placement& o) const {
    return cell == o.cell && symbol == o.symbol && colour == o.colour && eventsBefore == o.eventsBefore;
  }
};

// Every write with the colour painted right after it; -1 as the colour when
// the write is not followed by a paint of the same cell.
inline std::vector<Placement> Placements(const Log& log) {
  std::vector<Placement> result;
  int events = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind == Action::ProcessEvents) ++events;
    if (log[i].kind != Action::Write) continue;
    const bool painted = i + 1 < log.size() && log[i + 1].kind == Action::Paint && log[i + 1].cell == log[i].cell;
    result.push_back({log[i].cell, log[i].symbol, painted ? log[i + 1].colour : Rgb(-1), events});
  }
  return result;
}

// The colours painted on cell n, in order.
inline std::vector<Rgb> PaintsOf(const Log& log, int n) {
  std::vector<Rgb> result;
  for (const Action& a : log)
    if (a.kind == Action::Paint && a.cell == n) result.push_back(a.colour);
  return result;
}

inline std::string Describe(const Action& a) {
  switch (a.kind) {
    case Action::Write: return "Write(" + std::to_string(a.cell) + "," + std::string(1, a.symbol ? a.symbol : '_') + ")";
    case Action::Paint: return "Paint(" + std::to_string(a.cell) + "," + std::to_string(a.colour) + ")";
    case Action::ProcessEvents: return "Events";
    case Action::Pause: return "Pause(" + std::to_string(a.ms) + ")";
    case Action::Enable: return "Enable";
    case Action::Disable: return "Disable";
    case Action::Replace: return "Replace";
  }
  return "?";
}

// Index of the first difference of two logs, or -1 when they are equal.
inline long FirstDifference(const Log& a, const Log& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i)
    if (!(a[i] == b[i])) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(common);
}

inline std::string DifferenceReport(const Log& actual, const Log& expected) {
  const long i = FirstDifference(actual, expected);
  if (i < 0) return "equal";
  const auto at = [i](const Log& l) {
    return static_cast<std::size_t>(i) < l.size() ? Describe(l[i]) : std::string("<end>");
  };
  return "first difference at action " + std::to_string(i) + ": actual " + at(actual) + ", expected " +
         at(expected) + " (sizes " + std::to_string(actual.size()) + " / " + std::to_string(expected.size()) + ")";
}

// Runs a recorded solution run on `grid` and returns its log.
inline Log RecordedRun(MemoryGrid& grid) {
  grid.recording = true;
  grid.log.clear();
  SolutionRun(grid);
  return grid.log;
}

}  // namespace mosalix::testing
