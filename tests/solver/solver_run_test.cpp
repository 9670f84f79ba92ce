// The run as a whole: the order of its actions, its end on a stable cycle, a
// stop request, a switch flipped mid-run, or an error from the grid.
#include <gtest/gtest.h>

#include <stdexcept>
#include <ostream>
#include <string>

#include "free_tables.h"
#include "geometry.h"
#include "grid_fixtures.h"
#include "memory_grid.h"
#include "run_log.h"
#include "solver.h"

using namespace mosalix;
using namespace mosalix::testing;

namespace {

constexpr int kVisitsPerPass = kCellCount;

// ---- The order of one placement and of a whole run ----------------------

struct OneBlankCase {
  const char* name;
  friend void PrintTo(const OneBlankCase& c, std::ostream* os) { *os << c.name; }
  int row, column;
  const char* switches;
};

class OneBlankCell : public ::testing::TestWithParam<OneBlankCase> {};

// The formula grid with one cell emptied: the first cycle fills it, the second
// finds nothing to do. The whole log is known action by action.
TEST_P(OneBlankCell, ExactActionSequence) {
  const OneBlankCase& t = GetParam();
  MemoryGrid grid = FormulaGrid();
  const int n = CellNumber(t.row, t.column);
  const char s = grid.ReadCellText(n);
  grid.WriteCellText(n, '\0');
  SetSwitches(grid, t.switches);
  const bool t0 = t.switches[0] == '1', t1 = t.switches[1] == '1';
  ASSERT_EQ(std::string(t.switches).substr(2), "111");

  Log expected{DisableAction()};
  const auto place = [&](Rgb colour) {
    expected.push_back(WriteOf(n, s));
    expected.push_back(PaintOf(n, colour));
    expected.push_back(Visit());
    expected.push_back(PauseOf(500));
  };
  for (int k = 1; k <= kCellCount; ++k) {  // main pass
    expected.push_back(Visit());
    if (k != n) continue;
    if (t0) expected.push_back(PaintOf(n, palette::kOneCandidate));
    if (t1) place(palette::kMainPlaced);
  }
  for (int row = 0; row < kSide; ++row) {  // row pass: places after the row's scan
    for (int i = 0; i < kSide; ++i) expected.push_back(Visit());
    if (!t1 && row == t.row) place(palette::kRowPlaced);
  }
  expected.insert(expected.end(), 2 * kVisitsPerPass, Visit());  // column and box passes
  expected.insert(expected.end(), 4 * kVisitsPerPass, Visit());  // the stable cycle
  expected.push_back(EnableAction());

  const Log log = RecordedRun(grid);
  EXPECT_TRUE(log == expected) << DifferenceReport(log, expected);
  EXPECT_EQ(grid.ReadCellText(n), s);
  EXPECT_TRUE(grid.solutionEnabled);
  EXPECT_EQ(grid.pauses, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, OneBlankCell,
    ::testing::Values(OneBlankCase{"FirstCellMainPass", 0, 0, "01111"},
                      OneBlankCase{"LastCellMainPass", 35, 35, "01111"},
                      OneBlankCase{"T0PaintsPaleGreenThenAqua", 17, 18, "11111"},
                      OneBlankCase{"T1OffRowPassPlacesAfterItsScan", 17, 18, "00111"},
                      OneBlankCase{"T0OnT1OffPaleGreenThenYellow", 5, 35, "10111"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Grids on which the run has nothing to do ---------------------------

struct IdleCase {
  const char* name;
  friend void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }
  bool full;
  const char* switches;
  int passes;  // passes of the one cycle
};

class IdleGrid : public ::testing::TestWithParam<IdleCase> {};

TEST_P(IdleGrid, OneCycleOfVisitsOnly) {
  const IdleCase& t = GetParam();
  MemoryGrid grid = t.full ? FormulaGrid() : MemoryGrid();
  SetSwitches(grid, t.switches);
  Log expected{DisableAction()};
  expected.insert(expected.end(), t.passes * kVisitsPerPass, Visit());
  expected.push_back(EnableAction());
  const MemoryGrid before = grid;
  const Log log = RecordedRun(grid);
  EXPECT_TRUE(log == expected) << DifferenceReport(log, expected);
  EXPECT_EQ(grid.ToText(), before.ToText());
  for (int n = 1; n <= kCellCount; ++n) ASSERT_EQ(grid.Background(n), kUnpainted);
}

INSTANTIATE_TEST_SUITE_P(Grids, IdleGrid,
                         ::testing::Values(IdleCase{"FullAtStartUp", true, "01111", 4},
                                           IdleCase{"FullT0On", true, "11111", 4},
                                           IdleCase{"EmptyAtStartUp", false, "01111", 4},
                                           IdleCase{"EmptyT0On", false, "11111", 4},
                                           IdleCase{"EmptyOnlyMainPass", false, "11000", 1},
                                           IdleCase{"EmptyRowAndBoxPasses", false, "01101", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Whole grids --------------------------------------------------------

struct WholeGridCase {
  const char* name;
  friend void PrintTo(const WholeGridCase& c, std::ostream* os) { *os << c.name; }
  const char* grid;
  const char* solution;
  int empty;
};

class WholeGrid : public ::testing::TestWithParam<WholeGridCase> {};

TEST_P(WholeGrid, SinglesSolveItToItsSolution) {
  const WholeGridCase& t = GetParam();
  MemoryGrid grid = LoadSampleGrid(t.grid);
  ASSERT_EQ(grid.EmptyCells(), t.empty);
  const MemoryGrid start = grid;
  const Log log = RecordedRun(grid);

  EXPECT_EQ(grid.ToText(), LoadSampleGrid(t.solution).ToText());
  EXPECT_EQ(grid.pauses, t.empty);
  EXPECT_TRUE(grid.solutionEnabled);
  EXPECT_EQ(log.front(), DisableAction());
  EXPECT_EQ(log.back(), EnableAction());
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::Enable), 1);
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::Disable), 1);

  // Each empty cell written once, painted its pass's colour at once, then the
  // events and the half-second pause.
  std::vector<int> writes(kCellCount + 1, 0);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const MemoryGrid::Action& a = log[i];
    if (a.kind == MemoryGrid::Action::Pause) {
      ASSERT_EQ(a.ms, 500);
    }
    if (a.kind != MemoryGrid::Action::Write) continue;
    ASSERT_EQ(start.ReadCellText(a.cell), '\0') << a.cell;
    ASSERT_EQ(++writes[a.cell], 1) << a.cell;
    ASSERT_LT(i + 3, log.size());
    ASSERT_EQ(log[i + 1].kind, MemoryGrid::Action::Paint);
    ASSERT_EQ(log[i + 1].cell, a.cell);
    const Rgb c = log[i + 1].colour;
    ASSERT_TRUE(c == palette::kMainPlaced || c == palette::kRowPlaced || c == palette::kColumnPlaced ||
                c == palette::kBoxPlaced)
        << c;
    ASSERT_EQ(grid.Background(a.cell), c);
    ASSERT_EQ(log[i + 2], Visit());
    ASSERT_EQ(log[i + 3], PauseOf(500));
  }
  // At least two cycles (one placed, the last did not), and at most one more
  // than there were empty cells.
  const int visits = CountOf(log, MemoryGrid::Action::ProcessEvents) - t.empty;
  EXPECT_EQ(visits % (4 * kVisitsPerPass), 0);
  EXPECT_GE(visits / (4 * kVisitsPerPass), 2);
  EXPECT_LE(visits / (4 * kVisitsPerPass), t.empty + 1);
  // The tables the run leaves are current with the cells.
  for (int i = 0; i < kSide; ++i) ASSERT_EQ(RowFree[i], std::string(36, ' ')) << i;
}

INSTANTIATE_TEST_SUITE_P(SampleGrids, WholeGrid,
                         ::testing::Values(WholeGridCase{"Singles685", "singles-685.sdk", "singles-685.solution.sdk", 685},
                                           WholeGridCase{"Small10", "small-10.sdk", "small-10.solution.sdk", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A grid that singles cannot finish: the run ends when a cycle places nothing,
// having left no single of either kind and no repeated symbol.
TEST(WholeGrid, StallingGridEndsWithEmptyCellsLeft) {
  MemoryGrid grid = LoadSampleGrid("stalls.sdk");
  const MemoryGrid start = grid;
  SolutionRun(grid);
  const int left = grid.EmptyCells();
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 600);
  EXPECT_EQ(grid.pauses, 600 - left);
  EXPECT_TRUE(grid.solutionEnabled);
  EXPECT_EQ(ValidityFault(grid, false), "");
  for (int n = 1; n <= kCellCount; ++n) {
    if (start.ReadCellText(n) != '\0') {
      ASSERT_EQ(grid.ReadCellText(n), start.ReadCellText(n)) << n;
    } else if (grid.ReadCellText(n) == '\0') {
      ASSERT_NE(OracleCandidates(grid, n).size(), 1u) << "naked single left in " << n;
    }
  }
  for (int kind = 0; kind < 3; ++kind) {
    for (int u = 0; u < kSide; ++u) {
      int fits[kSymbolCount] = {};
      for (int i = 0; i < kSide; ++i) {
        const int n = UnitCellOf(kind, u, i);
        if (grid.ReadCellText(n) != '\0') continue;
        for (char s : OracleCandidates(grid, n)) ++fits[SymbolIndex(s) - 1];
      }
      for (int s = 0; s < kSymbolCount; ++s) ASSERT_NE(fits[s], 1) << "hidden single left: kind " << kind << " unit " << u;
    }
  }
}

// Whenever the run lets events run, the tables already count every symbol it
// has placed, so a hover's rebuild from the cells there changes nothing.
TEST(WholeGrid, RebuildWhileEventsRunChangesNothing) {
  MemoryGrid grid = LoadSampleGrid("singles-685.sdk");
  int checks = 0, changed = 0, calls = 0;
  grid.recording = true;
  grid.onProcessEvents = [&] {
    // Every placement's events, and one visit in 256.
    const std::size_t size = grid.log.size();
    const bool placement = size >= 3 && grid.log[size - 3].kind == MemoryGrid::Action::Write;
    if (!placement && calls++ % 256 != 0) return;
    const FreeTable row = RowFree, column = ColFree, box = BoxFree;
    BuildFreeTables(grid);
    ++checks;
    changed += !(row == RowFree && column == ColFree && box == BoxFree);
  };
  SolutionRun(grid);
  EXPECT_EQ(changed, 0) << "of " << checks << " events calls";
  EXPECT_GT(checks, 685);
  EXPECT_EQ(grid.ToText(), LoadSampleGrid("singles-685.solution.sdk").ToText());
}

// ---- Stop requests ------------------------------------------------------

// True when the ProcessEvents action at index j is a placement's, not a visit's.
bool IsPlacementEvents(const Log& log, std::size_t j) {
  return j >= 2 && log[j - 1].kind == MemoryGrid::Action::Paint && log[j - 2].kind == MemoryGrid::Action::Write;
}

// What a run stopped right after log[i] does: the rest of the placement under
// way and of its unit's placements, up to and including the next visit, then
// the button is enabled.
Log StoppedAfter(const Log& reference, std::size_t i) {
  Log expected(reference.begin(), reference.begin() + static_cast<long>(i) + 1);
  const bool atVisit = reference[i].kind == MemoryGrid::Action::ProcessEvents && !IsPlacementEvents(reference, i);
  for (std::size_t j = i + 1; !atVisit && j < reference.size(); ++j) {
    expected.push_back(reference[j]);
    if (reference[j].kind == MemoryGrid::Action::ProcessEvents && !IsPlacementEvents(reference, j)) break;
  }
  expected.push_back(EnableAction());
  return expected;
}

enum class Moment { FirstVisit, Visit1000, FirstPlacement, PlacementWithMoreInItsUnit, Events20000, LastVisit };

struct StopCase {
  const char* name;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
  Moment moment;
};

class StopFromEvents : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopFromEvents, EndsTheRunAtTheNextVisit) {
  MemoryGrid reference = LoadSampleGrid("singles-685.sdk");
  MemoryGrid grid = reference;
  const Log full = RecordedRun(reference);

  // Index in `full` and ordinal among the events of the chosen moment.
  std::vector<std::size_t> events;
  for (std::size_t j = 0; j < full.size(); ++j)
    if (full[j].kind == MemoryGrid::Action::ProcessEvents) events.push_back(j);
  std::size_t ordinal = 0;
  switch (GetParam().moment) {
    case Moment::FirstVisit: ordinal = 0; break;
    case Moment::Visit1000: ordinal = 999; break;
    case Moment::Events20000: ordinal = 19999; break;
    case Moment::LastVisit: ordinal = events.size() - 1; break;
    case Moment::FirstPlacement:
    case Moment::PlacementWithMoreInItsUnit:
      for (ordinal = 0; ordinal < events.size(); ++ordinal) {
        const std::size_t j = events[ordinal];
        if (!IsPlacementEvents(full, j)) continue;
        if (GetParam().moment == Moment::FirstPlacement) break;
        if (full[j + 2].kind == MemoryGrid::Action::Write) break;
      }
      ASSERT_LT(ordinal, events.size()) << "no such placement in the reference run";
      break;
  }
  ASSERT_LT(ordinal, events.size());

  std::size_t seen = 0;
  grid.onProcessEvents = [&] {
    if (seen++ == ordinal) StopRequested = true;
  };
  const Log log = RecordedRun(grid);
  const Log expected = StoppedAfter(full, events[ordinal]);
  EXPECT_TRUE(log == expected) << DifferenceReport(log, expected);
  EXPECT_TRUE(StopRequested) << "the run never clears a stop it met";
  EXPECT_TRUE(grid.solutionEnabled);
}

INSTANTIATE_TEST_SUITE_P(Moments, StopFromEvents,
                         ::testing::Values(StopCase{"FirstVisit", Moment::FirstVisit},
                                           StopCase{"Visit1000", Moment::Visit1000},
                                           StopCase{"FirstPlacement", Moment::FirstPlacement},
                                           StopCase{"PlacementWithMoreInItsUnit", Moment::PlacementWithMoreInItsUnit},
                                           StopCase{"Events20000", Moment::Events20000},
                                           StopCase{"LastVisit", Moment::LastVisit}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Stop, AtTheFirstVisitNothingIsReadOrPainted) {
  MemoryGrid grid = LoadSampleGrid("stalls.sdk");
  SetSwitches(grid, "11111");
  grid.onProcessEvents = [] { StopRequested = true; };
  const Log log = RecordedRun(grid);
  const Log expected{DisableAction(), Visit(), EnableAction()};
  EXPECT_TRUE(log == expected) << DifferenceReport(log, expected);
}

TEST(Stop, DuringAPauseTheSymbolStaysAndTheNextVisitStops) {
  MemoryGrid grid = LoadSampleGrid("singles-685.sdk");
  grid.onPause = [&](int) {
    if (grid.pauses == 3) StopRequested = true;
  };
  const Log log = RecordedRun(grid);
  const std::vector<Placement> placed = Placements(log);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(grid.ReadCellText(placed.back().cell), placed.back().symbol);
  ASSERT_GE(log.size(), 4u);
  const Log tail(log.end() - 4, log.end());
  const Log expected{Visit(), PauseOf(500), Visit(), EnableAction()};
  EXPECT_TRUE(tail == expected) << DifferenceReport(tail, expected);
  EXPECT_EQ(grid.EmptyCells(), 685 - 3);
}

// Row 1 of the formula grid with "Z" (column 29) and "0" (column 30) taken out:
// the row pass places "0" and then "Z" after scanning row 1.
TEST(Stop, DuringAUnitsPlacementsTheRestOfTheUnitIsStillPlaced) {
  MemoryGrid grid = FormulaGrid();
  const int z = CellNumber(1, 29), zero = CellNumber(1, 30);
  ASSERT_EQ(grid.ReadCellText(z), 'Z');
  ASSERT_EQ(grid.ReadCellText(zero), '0');
  grid.WriteCellText(z, '\0');
  grid.WriteCellText(zero, '\0');
  SetSwitches(grid, "00100");
  grid.onPause = [](int) { StopRequested = true; };
  const Log log = RecordedRun(grid);
  const int eventsBefore = kVisitsPerPass + 2 * kSide;
  const std::vector<Placement> expected{{zero, '0', palette::kRowPlaced, eventsBefore},
                                        {z, 'Z', palette::kRowPlaced, eventsBefore + 1}};
  EXPECT_EQ(Placements(log), expected);
  ASSERT_GE(log.size(), 6u);
  const Log tail(log.end() - 6, log.end());
  const Log expectedTail{WriteOf(z, 'Z'), PaintOf(z, palette::kRowPlaced), Visit(), PauseOf(500),
                         Visit(), EnableAction()};
  EXPECT_TRUE(tail == expectedTail) << DifferenceReport(tail, expectedTail);
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::ProcessEvents), eventsBefore + 2 + 1);
}

TEST(Stop, RequestBeforeTheRunHasNoEffect) {
  MemoryGrid grid = LoadSampleGrid("small-10.sdk");
  StopRequested = true;
  SolutionRun(grid);
  EXPECT_FALSE(StopRequested);
  EXPECT_EQ(grid.ToText(), LoadSampleGrid("small-10.solution.sdk").ToText());
}

// A stopped run leaves the tables with its placements; the next run rebuilds
// them from the cells, so a placed symbol taken out by hand meanwhile is a
// candidate again and the grid is still solved.
TEST(Stop, NextRunStartsAfresh) {
  MemoryGrid grid = LoadSampleGrid("singles-685.sdk");
  int handCleared = 0;
  grid.recording = true;
  grid.onPause = [&](int) {
    if (grid.pauses == 100) StopRequested = true;
  };
  SolutionRun(grid);
  ASSERT_TRUE(StopRequested);
  ASSERT_EQ(grid.EmptyCells(), 685 - 100);
  handCleared = Placements(grid.log).front().cell;
  grid.WriteCellText(handCleared, '\0');
  grid.onPause = nullptr;
  SolutionRun(grid);
  EXPECT_FALSE(StopRequested);
  EXPECT_EQ(grid.ToText(), LoadSampleGrid("singles-685.solution.sdk").ToText());
}

// ---- The grid replaced during a run ("init", a file opened) ---------------

// Index in `log` of the events call with this ordinal among all events calls
// of the run: `moment` picks it in `log`, the reference run of singles-685.
std::size_t EventsOrdinal(const Log& log, Moment moment) {
  std::vector<std::size_t> events;
  for (std::size_t j = 0; j < log.size(); ++j)
    if (log[j].kind == MemoryGrid::Action::ProcessEvents) events.push_back(j);
  switch (moment) {
    case Moment::FirstVisit: return 0;
    case Moment::Visit1000: return 999;
    case Moment::Events20000: return 19999;
    case Moment::LastVisit: return events.size() - 1;
    case Moment::FirstPlacement:
    case Moment::PlacementWithMoreInItsUnit:
      break;
  }
  for (std::size_t ordinal = 0; ordinal < events.size(); ++ordinal) {
    const std::size_t j = events[ordinal];
    if (!IsPlacementEvents(log, j)) continue;
    if (moment == Moment::FirstPlacement) return ordinal;
    // Another write right after this placement's pause: the next placement
    // of the same unit, decided with this one.
    if (j + 2 < log.size() && log[j + 2].kind == MemoryGrid::Action::Write) return ordinal;
  }
  return events.size();
}

struct ReplaceCase {
  const char* name;
  friend void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }
  Moment moment;
  const char* replacement;  // a sample grid, or "" for an empty grid ("init")
};

class ReplacedDuringEvents : public ::testing::TestWithParam<ReplaceCase> {};

// Whatever the run had decided on the old grid (the next cells of its pass,
// the rest of a unit's placements) never lands in the new one: the run ends
// right after the events call that replaced the grid and leaves it as it was
// put there, texts and colours.
TEST_P(ReplacedDuringEvents, EndsTheRunBeforeItWritesAgain) {
  const ReplaceCase& t = GetParam();
  MemoryGrid reference = LoadSampleGrid("singles-685.sdk");
  MemoryGrid grid = reference;
  const Log full = RecordedRun(reference);
  const std::size_t ordinal = EventsOrdinal(full, t.moment);
  ASSERT_LT(ordinal, static_cast<std::size_t>(CountOf(full, MemoryGrid::Action::ProcessEvents)));

  const MemoryGrid replacement = *t.replacement ? LoadSampleGrid(t.replacement) : MemoryGrid();
  std::size_t seen = 0;
  grid.onProcessEvents = [&] {
    if (seen++ == ordinal) grid.Replace(replacement);
  };
  const Log log = RecordedRun(grid);

  // The reference run up to that events call, then the replacement, then
  // only the button enabled again.
  Log expected;
  std::size_t events = 0;
  for (const Action& a : full) {
    expected.push_back(a);
    if (a.kind == MemoryGrid::Action::ProcessEvents && events++ == ordinal) break;
  }
  expected.push_back({MemoryGrid::Action::Replace, 0, 0, 0, 0});
  expected.push_back(EnableAction());
  EXPECT_TRUE(log == expected) << DifferenceReport(log, expected);
  EXPECT_EQ(grid.ToText(), replacement.ToText());
  for (int n = 1; n <= kCellCount; ++n) ASSERT_EQ(grid.Background(n), replacement.Background(n)) << n;
  EXPECT_EQ(grid.Replacements(), 1);
  EXPECT_FALSE(StopRequested) << "a replacement is not a stop request";
  EXPECT_TRUE(grid.solutionEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ReplacedDuringEvents,
    ::testing::Values(ReplaceCase{"InitAtTheFirstVisit", Moment::FirstVisit, ""},
                      ReplaceCase{"InitAtVisit1000", Moment::Visit1000, ""},
                      ReplaceCase{"OpenAtVisit1000", Moment::Visit1000, "small-10.sdk"},
                      ReplaceCase{"InitAtTheFirstPlacement", Moment::FirstPlacement, ""},
                      ReplaceCase{"OpenAtTheFirstPlacement", Moment::FirstPlacement, "stalls.sdk"},
                      ReplaceCase{"InitBetweenAUnitsPlacements", Moment::PlacementWithMoreInItsUnit, ""},
                      ReplaceCase{"OpenBetweenAUnitsPlacements", Moment::PlacementWithMoreInItsUnit, "small-10.sdk"},
                      ReplaceCase{"OpenAtEvents20000", Moment::Events20000, "small-10.sdk"}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 1 of the formula grid with "Z" and "0" taken out: the row pass decides
// both after the row's scan; the grid cleared after "0" is placed gets no "Z".
TEST(Replaced, BetweenAUnitsPlacementsTheRestIsNotPlaced) {
  MemoryGrid grid = FormulaGrid();
  const int z = CellNumber(1, 29), zero = CellNumber(1, 30);
  grid.WriteCellText(z, '\0');
  grid.WriteCellText(zero, '\0');
  SetSwitches(grid, "00100");
  grid.recording = true;
  grid.onProcessEvents = [&] {
    const std::size_t size = grid.log.size();
    if (size >= 3 && grid.log[size - 3] == WriteOf(zero, '0')) grid.Replace(MemoryGrid());
  };
  const Log log = RecordedRun(grid);
  const std::vector<Placement> expected{{zero, '0', palette::kRowPlaced, kVisitsPerPass + 2 * kSide}};
  EXPECT_EQ(Placements(log), expected);
  ASSERT_GE(log.size(), 5u);
  const Log tail(log.end() - 5, log.end());
  const Log expectedTail{WriteOf(zero, '0'), PaintOf(zero, palette::kRowPlaced), Visit(),
                         {MemoryGrid::Action::Replace, 0, 0, 0, 0}, EnableAction()};
  EXPECT_TRUE(tail == expectedTail) << DifferenceReport(tail, expectedTail);
  EXPECT_EQ(grid.pauses, 0);
  EXPECT_EQ(grid.EmptyCells(), kCellCount);
  for (int n = 1; n <= kCellCount; ++n) ASSERT_EQ(grid.Background(n), kUnpainted) << n;
}

// The run compares against the count it found at its start: a grid replaced
// before the run (as every "init" and "Ouvrir" between runs does) is solved
// as usual.
TEST(Replaced, BeforeTheRunChangesNothing) {
  MemoryGrid grid;
  grid.Replace(LoadSampleGrid("small-10.sdk"));
  grid.Replace(LoadSampleGrid("small-10.sdk"));
  SolutionRun(grid);
  EXPECT_EQ(grid.ToText(), LoadSampleGrid("small-10.solution.sdk").ToText());
  EXPECT_EQ(grid.pauses, 10);
}

// ---- Switches flipped during a run --------------------------------------

// Column 35 of the formula grid with "Z" (row 0) and "0" (row 6) taken out:
// each is a single candidate and the hidden single of its row and column.
MemoryGrid ColumnPairGrid() {
  MemoryGrid grid = FormulaGrid();
  grid.WriteCellText(CellNumber(0, 35), '\0');
  grid.WriteCellText(CellNumber(6, 35), '\0');
  return grid;
}

struct FlipCase {
  const char* name;
  friend void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.name; }
  const char* switches;
  int atEvents;  // ordinal of the events call, from 1, that flips the switch
  int which;
  bool on;
  std::vector<Placement> placements;
  int events;  // all events calls of the run
};

constexpr int kCell0 = CellNumber(6, 35);  // 252, "0"
constexpr int kCellZ = CellNumber(0, 35);  // 36, "Z"
constexpr int kPass = kVisitsPerPass;

class SwitchFlip : public ::testing::TestWithParam<FlipCase> {};

TEST_P(SwitchFlip, TakesEffectWhenNextRead) {
  const FlipCase& t = GetParam();
  MemoryGrid grid = ColumnPairGrid();
  ASSERT_EQ(OracleCandidates(grid, kCellZ), "Z");
  ASSERT_EQ(OracleCandidates(grid, kCell0), "0");
  SetSwitches(grid, t.switches);
  int calls = 0;
  grid.onProcessEvents = [&] {
    if (++calls == t.atEvents) grid.switches[t.which] = t.on;
  };
  const Log log = RecordedRun(grid);
  EXPECT_EQ(Placements(log), t.placements);
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::ProcessEvents), t.events);
  EXPECT_EQ(grid.EmptyCells(), 0);
}


INSTANTIATE_TEST_SUITE_P(
    Flips, SwitchFlip,
    ::testing::Values(
        // Off at the column pass's first visit: the pass still runs to its end
        // and places both; the next cycle has no column pass.
        FlipCase{"T3OffMidPass", "00010", kPass + 1, 3, false,
                 {{kCell0, '0', palette::kColumnPlaced, 2 * kPass}, {kCellZ, 'Z', palette::kColumnPlaced, 2 * kPass + 1}},
                 3 * kPass + 2},
        // On after the row pass's turn: the row pass joins from the next cycle.
        FlipCase{"T2OnAfterItsTurn", "00010", kPass + 1, 2, true,
                 {{kCell0, '0', palette::kColumnPlaced, 2 * kPass}, {kCellZ, 'Z', palette::kColumnPlaced, 2 * kPass + 1}},
                 5 * kPass + 2},
        // On before the box pass's turn: the box pass runs in this cycle.
        FlipCase{"T4OnBeforeItsTurn", "00010", kPass + 1, 4, true,
                 {{kCell0, '0', palette::kColumnPlaced, 2 * kPass}, {kCellZ, 'Z', palette::kColumnPlaced, 2 * kPass + 1}},
                 6 * kPass + 2},
        // T1 is read at each single candidate.
        FlipCase{"T1OnAtTheFirstVisit", "00010", 1, 1, true,
                 {{kCellZ, 'Z', palette::kMainPlaced, kCellZ}, {kCell0, '0', palette::kMainPlaced, kCell0 + 1}},
                 4 * kPass + 2},
        FlipCase{"T1OffAfterTheFirstPlacement", "01010", 37, 1, false,
                 {{kCellZ, 'Z', palette::kMainPlaced, kCellZ}, {kCell0, '0', palette::kColumnPlaced, 2 * kPass + 1}},
                 4 * kPass + 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Errors from the grid -----------------------------------------------

enum class FailingOp { Events, Pause, Write, Paint };

class FailingGrid : public MemoryGrid {
 public:
  FailingGrid(const MemoryGrid& grid, FailingOp op, int at) : MemoryGrid(grid), op_(op), at_(at) {
    if (op == FailingOp::Events) onProcessEvents = [this] { Count(FailingOp::Events); };
    if (op == FailingOp::Pause) onPause = [this](int) { Count(FailingOp::Pause); };
  }
  void WriteCellText(int n, char ch) override {
    Count(FailingOp::Write);
    MemoryGrid::WriteCellText(n, ch);
  }
  void PaintCell(int n, Rgb colour) override {
    Count(FailingOp::Paint);
    MemoryGrid::PaintCell(n, colour);
  }

 private:
  void Count(FailingOp op) {
    if (op == op_ && ++calls_ == at_) throw std::runtime_error("grid failure");
  }
  FailingOp op_;
  int at_;
  int calls_ = 0;
};

struct FailCase {
  const char* name;
  friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
  FailingOp op;
  int at;
  MemoryGrid::Action::Kind lastRecorded;  // the action before the final Enable
};

class GridFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(GridFailure, EnablesTheButtonAndPassesTheErrorOn) {
  const FailCase& t = GetParam();
  FailingGrid grid(LoadSampleGrid("singles-685.sdk"), t.op, t.at);
  grid.recording = true;
  try {
    SolutionRun(grid);
    FAIL() << "the run returned normally";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "grid failure");
  }
  EXPECT_TRUE(grid.solutionEnabled);
  ASSERT_GE(grid.log.size(), 3u);
  EXPECT_EQ(grid.log.front(), DisableAction());
  EXPECT_EQ(grid.log.back(), EnableAction());
  EXPECT_EQ(grid.log[grid.log.size() - 2].kind, t.lastRecorded);
  EXPECT_EQ(CountOf(grid.log, MemoryGrid::Action::Enable), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, GridFailure,
    ::testing::Values(FailCase{"FirstEvents", FailingOp::Events, 1, MemoryGrid::Action::ProcessEvents},
                      FailCase{"LaterEvents", FailingOp::Events, 10000, MemoryGrid::Action::ProcessEvents},
                      FailCase{"FifthPause", FailingOp::Pause, 5, MemoryGrid::Action::Pause},
                      FailCase{"FirstWrite", FailingOp::Write, 1, MemoryGrid::Action::ProcessEvents},
                      FailCase{"TenthPaint", FailingOp::Paint, 10, MemoryGrid::Action::Write}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The other tests check which colour of the palette the run paints where, by
// the palette's names; this one pins each name to its RGB value, so that a
// wrong digit in solver.h fails here.
TEST(Palette, EachColourHasItsRgbValue) {
  struct Colour {
    const char* name;
    Rgb value;
    Rgb expected;
  };
  const Colour colours[] = {
      {"blue: main pass, no candidate", palette::kMainNoCandidate, 0x0000FF},
      {"pale green: T0, one candidate", palette::kOneCandidate, 0xC0DCC0},
      {"light orange: T0, two candidates", palette::kTwoCandidates, 0xFFD1A4},
      {"light pink: T0, three candidates", palette::kThreeCandidates, 0xFFCACA},
      {"aqua: placed as a single candidate", palette::kMainPlaced, 0x00FFFF},
      {"olive: row pass, no candidate", palette::kRowNoCandidate, 0x808000},
      {"yellow: hidden single of a row", palette::kRowPlaced, 0xFFFF00},
      {"green: column pass, no candidate", palette::kColumnNoCandidate, 0x008000},
      {"lime: hidden single of a column", palette::kColumnPlaced, 0x00FF00},
      {"purple: box pass, no candidate", palette::kBoxNoCandidate, 0x800080},
      {"sky blue: hidden single of a box", palette::kBoxPlaced, 0xA6CAF0},
  };
  for (const Colour& c : colours) EXPECT_EQ(c.value, c.expected) << c.name;
}
