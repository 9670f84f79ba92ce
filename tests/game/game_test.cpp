// The game model on an in-memory grid: the rules of typing and notes, the
// givens, the time, the hint shown, the verdict's results, the state a file
// keeps, and the history's differences.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game.h"
#include "history.h"
#include "memory_grid.h"
#include "step.h"
#include "symbols.h"

namespace {

using mosalix::Bit;
using mosalix::Cells;
using mosalix::CellAt;
using mosalix::Mask;
using mosalix::MemoryGrid;
using mosalix::game::Game;
using mosalix::game::ManualClock;

// Binary mode keeps the bytes as they are on disk, line ends included. A file that cannot be
// opened gives an empty string here, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folder macro is joined to "/" by literal concatenation, so it has to expand to a string
// literal.
MemoryGrid Sample(const char* name) {
  return MemoryGrid::FromText(ReadFile(std::string(MOSALIX_TEST_GRID_DIR "/") + name));
}

// SymbolIndex counts from 1; taking one off gives the position, from 0, that Bit, ToggleNote and
// AddPlacement are given in these tests.
int Sym(char ch) { return mosalix::SymbolIndex(ch) - 1; }

// Writes at (row, column), counted from 0.
void Put(MemoryGrid& grid, int row, int column, char ch) { grid.WriteCellText(CellAt(row, column) + 1, ch); }

// Each symbol around L3C5 sits where one rule alone can refuse it, except 'A', which breaks two
// and so fixes the order in which reasons are tried. For instance L3C20 shares the row but neither
// the column nor the box (rows 0..5, columns 0..5).
TEST(GameTyping, WhyASymbolIsRefused) {
  MemoryGrid grid;
  ManualClock clock;
  Game game(grid, clock);
  Put(grid, 2, 19, '7');   // L3C20: the row of L3C5
  Put(grid, 10, 4, 'K');   // L11C5: its column
  Put(grid, 3, 5, 'Z');    // L4C6: its box only
  Put(grid, 2, 0, 'A');    // L3C1: row and box; the row is named first
  Put(grid, 0, 0, 'Q');    // L1C1: a given below
  // Cells left at '\0' are not givens, so the other four symbols written above count as typed once
  // this puzzle is set.
  Cells givens{};
  givens[CellAt(0, 0)] = 'Q';
  game.SetPuzzle(givens, true);
  mosalix::game::CellMasks struck{};
  // 'M' stands nowhere in the grid, so the strike is the one reason left to refuse it.
  struck[CellAt(2, 4)] = Bit(Sym('M'));
  game.SetStruck(struck);
  const int l3c5 = CellAt(2, 4);
  // An empty `why` means the symbol is accepted. The symbol already standing in a cell gets a
  // message of its own, while a different one may replace it if the cell is not a protected given.
  struct Case {
    int cell;
    char symbol;
    const char* why;
  } cases[] = {
      {l3c5, '7', "7 ne peut pas aller en L3C5 : il est déjà en L3C20, dans la même ligne."},
      {l3c5, 'K', "K ne peut pas aller en L3C5 : il est déjà en L11C5, dans la même colonne."},
      {l3c5, 'Z', "Z ne peut pas aller en L3C5 : il est déjà en L4C6, dans le même bloc."},
      {l3c5, 'A', "A ne peut pas aller en L3C5 : il est déjà en L3C1, dans la même ligne."},
      {l3c5, 'M', "M ne peut pas aller en L3C5 : un indice appliqué l'en a exclu."},
      {l3c5, 'B', ""},
      {CellAt(2, 19), '7', "7 est déjà en L3C20."},
      {CellAt(2, 19), '8', ""},  // replacing a typed symbol
      {CellAt(0, 0), 'R', "L1C1 est une donnée de la grille : elle ne peut pas être changée."},
  };
  for (const Case& c : cases) EXPECT_EQ(game.WhyRefused(c.cell, c.symbol), c.why) << c.cell << ' ' << c.symbol;

  EXPECT_EQ(game.WhyNotErased(CellAt(0, 0)), "L1C1 est une donnée de la grille : elle ne peut pas être effacée.");
  EXPECT_EQ(game.WhyNotErased(CellAt(2, 19)), "");  // typed
  EXPECT_EQ(game.WhyNotErased(l3c5), "");           // empty
  // The givens of a plain grid file are not protected.
  game.SetPuzzle(givens, false);
  // The puzzle still holds 'Q' at L1C1. The false passed to SetPuzzle is what lets 'R' replace it
  // and the erasure below go through.
  EXPECT_EQ(game.WhyRefused(CellAt(0, 0), 'R'), "");
  EXPECT_EQ(game.WhyNotErased(CellAt(0, 0)), "");
}

// Three routes to the same answer are compared: Candidates for one cell, AllCandidates for the
// whole grid, and WhyRefused symbol by symbol. A rule changed in one of them and not in the others
// fails here.
TEST(GameTyping, CandidatesAgreeWithTheRefusalsAndWithEachOther) {
  MemoryGrid grid = Sample("singles-685.sdk");
  ManualClock clock;
  Game game(grid, clock);
  mosalix::game::CellMasks struck{};
  // Stays at -1 if no open cell is found; the ASSERT_GE below then ends the test before it is used
  // as an index.
  int emptyStruck = -1;
  for (int i = 0; i < mosalix::kCellCount; ++i) {
    // Grid cells are numbered from 1, the game's from 0, hence i + 1. The cell must have a
    // candidate, or LowestBit would have no bit to find.
    if (grid.ReadCellText(i + 1) == '\0' && game.Candidates(i) != 0) {
      emptyStruck = i;
      break;
    }
  }
  ASSERT_GE(emptyStruck, 0);
  // Read before SetStruck, since the strike changes what Candidates returns.
  const Mask before = game.Candidates(emptyStruck);
  struck[emptyStruck] = Bit(mosalix::LowestBit(before));
  struck[0] = ~Mask{0};  // on a filled cell or not, never more than the free symbols go
  game.SetStruck(struck);
  const mosalix::game::CellMasks all = game.AllCandidates();
  int filled = 0;
  for (int i = 0; i < mosalix::kCellCount; ++i) {
    ASSERT_EQ(all[i], game.Candidates(i)) << i;
    if (grid.ReadCellText(i + 1) != '\0') {
      ++filled;
      // A filled cell has no candidates, though WhyRefused may still accept a replacement for its
      // symbol. The two differ there by design, so the loop moves on before comparing them.
      EXPECT_EQ(game.Candidates(i), 0u) << i;
      continue;
    }
    for (int s = 0; s < mosalix::kSymbolCount; ++s) {
      const bool refused = !game.WhyRefused(i, mosalix::IndexSymbolChar(s)).empty();
      // The bit must be set exactly when the reason is empty, which catches a candidate wrongly
      // kept as well as one wrongly dropped.
      ASSERT_EQ(mosalix::HasBit(all[i], s), !refused) << i << ' ' << s;
    }
  }
  // Makes sure the filled branch was really exercised: on a nearly empty grid the loop would pass
  // without testing it.
  EXPECT_GT(filled, 600);
  // Compares with the struck mask, not with the single bit chosen above. If the cell found is cell
  // 0, its mask was overwritten with all ones and the expected result is 0, which this still
  // covers.
  EXPECT_EQ(game.Candidates(emptyStruck), before & ~struck[emptyStruck]);
}

TEST(GameNotes, ToggledAndTakenFromThePeersOfAPlacement) {
  MemoryGrid grid;
  ManualClock clock;
  Game game(grid, clock);
  const int cell = CellAt(7, 8);  // box 8 (from 0): rows 6..11, columns 6..11
  const struct {
    int row, column;
    // Peers share row 7, column 8 or the box. (13, 9) is close but lies one box lower, in another
    // row and another column.
    bool peer;
  } others[] = {{7, 30, true}, {35, 8, true}, {10, 11, true}, {6, 6, true}, {12, 12, false}, {0, 0, false},
                {13, 9, false}};
  for (const auto& o : others) {
    game.ToggleNote(CellAt(o.row, o.column), Sym('5'));
    // 'C' is the witness: placing '5' must leave it alone, in peers and others alike.
    game.ToggleNote(CellAt(o.row, o.column), Sym('C'));
  }
  // ToggleNote returns whether the note is on afterwards: '4' goes on, 'Z' goes on, '4' goes off,
  // so 'Z' alone remains.
  EXPECT_TRUE(game.ToggleNote(cell, Sym('4')));
  EXPECT_TRUE(game.ToggleNote(cell, Sym('Z')));
  EXPECT_FALSE(game.ToggleNote(cell, Sym('4')));
  EXPECT_EQ(game.Notes(cell), Bit(Sym('Z')));
  EXPECT_EQ(game.WhyNoNote(cell, '4'), "");

  grid.WriteCellText(cell + 1, '5');
  // The test has written the symbol into the grid itself, and Placed then brings the notes in
  // line. It returns true because it took some: the cell's own 'Z' and the '5' of its peers.
  EXPECT_TRUE(game.Placed(cell, '5'));
  EXPECT_EQ(game.Notes(cell), 0u);
  for (const auto& o : others) {
    const Mask left = game.Notes(CellAt(o.row, o.column));
    EXPECT_EQ(left, o.peer ? Bit(Sym('C')) : Bit(Sym('C')) | Bit(Sym('5'))) << o.row << ' ' << o.column;
  }
  EXPECT_EQ(game.WhyNoNote(cell, '4'), "L8C9 est remplie : une note ne s'écrit que dans une case vide.");
  EXPECT_FALSE(game.Placed(cell, '5'));  // nothing left to take

  // With the option off, the peers keep theirs.
  game.clearPeerNotes = false;
  const int other = CellAt(7, 30);
  grid.WriteCellText(CellAt(7, 20) + 1, 'C');
  // L8C21 has no notes of its own and its peers are left alone, so nothing is taken and the result
  // is false. L8C31, in the same row, would have lost its 'C' with the option on.
  EXPECT_FALSE(game.Placed(CellAt(7, 20), 'C'));
  EXPECT_EQ(game.Notes(other), Bit(Sym('C')));
}

TEST(GameGivens, WhatCountsAsAGiven) {
  MemoryGrid grid;
  ManualClock clock;
  Game game(grid, clock);
  Put(grid, 0, 0, '1');
  Put(grid, 0, 1, '2');
  // No puzzle: every symbol is a given.
  EXPECT_TRUE(game.IsGiven(0));
  EXPECT_TRUE(game.IsGiven(1));
  // An empty cell is not a given, even while no puzzle is set.
  EXPECT_FALSE(game.IsGiven(2));
  Cells givens{};
  givens[0] = '1';
  game.SetPuzzle(givens, true);
  EXPECT_TRUE(game.HasPuzzle());
  EXPECT_TRUE(game.GivensProtected());
  EXPECT_TRUE(game.IsGiven(0));
  // The same '2' counted as a given a moment ago; setting a puzzle that leaves this cell empty is
  // what turns it into an entry.
  EXPECT_FALSE(game.IsGiven(1));  // typed
  EXPECT_EQ(game.Givens()[0], '1');
  EXPECT_EQ(game.Givens()[1], '\0');
  EXPECT_EQ(game.CellsNow()[1], '2');
  // A given replaced (in a plain grid, where that is allowed) is a given no more.
  Put(grid, 0, 0, '3');
  // IsGiven depends on the grid's symbol as well as the puzzle's: '3' now stands where the puzzle
  // has '1'. Put writes straight to the grid, so no refusal comes in between.
  EXPECT_FALSE(game.IsGiven(0));
  game.Reset();
  EXPECT_FALSE(game.HasPuzzle());
  EXPECT_FALSE(game.GivensProtected());
}

TEST(GameTime, CountsOnlyWhileRunning) {
  MemoryGrid grid;
  ManualClock clock;
  // Starting away from zero shows that the time is measured from Resume and not read off the
  // clock.
  clock.now = 1000000;
  Game game(grid, clock);
  EXPECT_EQ(game.ElapsedMs(), 0);
  clock.now += 5000;  // a new game starts paused
  EXPECT_EQ(game.ElapsedMs(), 0);
  game.Resume();
  clock.now += 61500;
  EXPECT_EQ(game.ElapsedMs(), 61500);
  game.Pause();  // minimised
  clock.now += 3600000;
  // The hour spent paused adds nothing to the 61500 ms.
  EXPECT_EQ(game.ElapsedMs(), 61500);
  game.Resume();
  game.Resume();  // twice is once
  clock.now += 500;
  // 61500 + 500. A second Resume that restarted the count, or counted the span double, would show
  // here.
  EXPECT_EQ(game.ElapsedMs(), 62000);
  game.SetElapsedMs(10000);  // a game restored
  clock.now += 1000;
  // Setting the time while the game runs replaces the total and counts on from that moment: 10000
  // + 1000, with nothing kept of the earlier 62000.
  EXPECT_EQ(game.ElapsedMs(), 11000);
  game.Reset();
  EXPECT_EQ(game.ElapsedMs(), 0);

  // Seconds are cut, not rounded: 999 ms is still 0:00, and 61500 ms is 61 s, so 1:01. Hours
  // appear from 3600000 ms on, with the minutes then padded to two digits. A negative time shows
  // as zero.
  const struct {
    std::int64_t ms;
    const char* text;
  } texts[] = {{0, "0:00"}, {999, "0:00"}, {61500, "1:01"}, {3599999, "59:59"}, {3600000, "1:00:00"},
               {36061000, "10:01:01"}, {-5, "0:00"}};
  for (const auto& t : texts) EXPECT_EQ(Game::ElapsedText(t.ms), t.text) << t.ms;
}

TEST(GameHint, TheStepShownGoesAtTheNextChangeAndApplies) {
  MemoryGrid grid;
  ManualClock clock;
  Game game(grid, clock);
  mosalix::puzzle::Step strike;
  // One strike carries a mask, so a single step can exclude several symbols from a cell.
  strike.AddStrike(CellAt(4, 4), Bit(Sym('X')) | Bit(Sym('Y')));
  game.ShowStep(strike);
  ASSERT_NE(game.ShownStep(), nullptr);
  // Touch stands for a change to the game. The step may no longer fit the grid after one, so it is
  // dropped, and applying then returns false.
  game.Touch();
  EXPECT_EQ(game.ShownStep(), nullptr);
  EXPECT_FALSE(game.ApplyShownStep());

  game.ShowStep(strike);
  ASSERT_TRUE(game.ApplyShownStep());
  // Applying a strike moves its mask into the struck candidates, which WhyRefused consults below.
  EXPECT_EQ(game.Struck()[CellAt(4, 4)], Bit(Sym('X')) | Bit(Sym('Y')));
  EXPECT_TRUE(game.AnyStruck());
  EXPECT_EQ(game.ShownStep(), nullptr);
  EXPECT_EQ(game.WhyRefused(CellAt(4, 4), 'X'), "X ne peut pas aller en L5C5 : un indice appliqué l'en a exclu.");

  // A placement goes into the cells and takes its symbol from the peers' notes.
  game.ToggleNote(CellAt(4, 20), Sym('3'));
  // The target gets the note too, so that both clearings are seen: the cell's own notes and those
  // of a peer in the same row.
  game.ToggleNote(CellAt(4, 4), Sym('3'));
  mosalix::puzzle::Step place;
  place.AddPlacement(CellAt(4, 4), Sym('3'));
  game.ShowStep(place);
  // Taken before applying, to check that the placement moves the version forward.
  const long version = game.Version();
  ASSERT_TRUE(game.ApplyShownStep());
  EXPECT_GT(game.Version(), version);
  // Here the game writes the symbol into the grid itself, unlike Placed, which is called after the
  // write.
  EXPECT_EQ(grid.ReadCellText(CellAt(4, 4) + 1), '3');
  EXPECT_EQ(game.Notes(CellAt(4, 20)), 0u);
  EXPECT_EQ(game.Notes(CellAt(4, 4)), 0u);
  game.DropStruck();
  // The strikes on X and Y had outlived the placement in their cell; DropStruck is what removes
  // them.
  EXPECT_FALSE(game.AnyStruck());
}

TEST(GameVerdict, WrongEntriesKnownVerdictAndSolving) {
  MemoryGrid puzzleGrid = Sample("singles-685.sdk");
  const MemoryGrid solved = Sample("singles-685.solution.sdk");
  ManualClock clock;
  Game game(puzzleGrid, clock);
  Cells solution{};
  for (int i = 0; i < mosalix::kCellCount; ++i) solution[i] = solved.ReadCellText(i + 1);
  const Cells givens = game.CellsNow();
  game.SetPuzzle(givens, true);
  EXPECT_FALSE(game.KnownFor(givens));
  // The verdict is stored with the cells it was found for, and KnownFor returns it when asked
  // about the same cells.
  game.Remember(givens, {mosalix::search::Verdict::One, solution});
  ASSERT_TRUE(game.KnownFor(givens));
  EXPECT_EQ(game.KnownFor(givens)->solution, solution);
  Cells other = givens;
  // Emptying a filled cell, or putting '1' in an empty one, makes the cells differ whatever the
  // sample holds there.
  other[0] = other[0] == '\0' ? '1' : '\0';
  EXPECT_FALSE(game.KnownFor(other));

  // Two right entries and a wrong one, in the first three empty cells.
  std::vector<int> empty;
  for (int i = 0; i < mosalix::kCellCount && empty.size() < 3; ++i)
    if (givens[i] == '\0') empty.push_back(i);
  ASSERT_EQ(empty.size(), 3u);
  puzzleGrid.WriteCellText(empty[0] + 1, solution[empty[0]]);
  // '0' is the wrong entry unless the solution has '0' there, in which case '1' is.
  puzzleGrid.WriteCellText(empty[1] + 1, solution[empty[1]] == '0' ? '1' : '0');
  puzzleGrid.WriteCellText(empty[2] + 1, solution[empty[2]]);
  // Many cells are still empty at this point, and neither list includes them: an empty cell is not
  // a wrong one.
  EXPECT_EQ(game.WrongCells(solution), std::vector<int>{empty[1]});
  EXPECT_EQ(game.DifferentCells(solution), std::vector<int>{empty[1]});
  const int emptyBefore = game.EmptyCount();
  // FillFrom returns how many cells it filled, which must be the number that were empty just
  // before.
  EXPECT_EQ(game.FillFrom(solution), emptyBefore);
  EXPECT_EQ(game.EmptyCount(), 0);
  EXPECT_EQ(game.WrongCells(solution), std::vector<int>{empty[1]});  // filling changes no entry
}

TEST(GameState, RestoredIntoAnotherGridGivesTheGameBack) {
  MemoryGrid grid = Sample("small-10.sdk");
  ManualClock clock;
  Game game(grid, clock);
  game.SetPuzzle(game.CellsNow(), true);
  game.SetOrigin(42, "moyen");
  // The search below has no bound, so the sample must have an empty cell.
  int empty = 0;
  while (grid.ReadCellText(empty + 1) != '\0') ++empty;
  game.ToggleNote(empty, Sym('A'));
  mosalix::game::CellMasks struck{};
  struck[empty] = Bit(Sym('B'));
  game.SetStruck(struck);
  // Written without calling Placed, so the note 'A' stays under the 'Z'. The state must carry
  // both, as the checks below show.
  grid.WriteCellText(empty + 1, 'Z');
  game.Resume();
  clock.now += 4242;
  // Taken while the game runs, so the elapsed time includes the span since Resume.
  const mosalix::game::GameState state = game.State();
  EXPECT_EQ(state.elapsedMs, 4242);
  EXPECT_EQ(state.cells[empty], 'Z');
  EXPECT_EQ(state.givens[empty], '\0');
  EXPECT_EQ(state.notes[empty], Bit(Sym('A')));
  EXPECT_EQ(state.level, "moyen");

  // An empty grid and a clock of its own: whatever the restored game shows can have come from the
  // state alone.
  MemoryGrid other;
  ManualClock otherClock;
  Game restored(other, otherClock);
  restored.Restore(state);
  EXPECT_EQ(restored.CellsNow(), game.CellsNow());
  EXPECT_EQ(restored.Puzzle(), game.Puzzle());
  EXPECT_TRUE(restored.GivensProtected());
  EXPECT_FALSE(restored.IsGiven(empty));
  EXPECT_EQ(restored.AllNotes(), game.AllNotes());
  EXPECT_EQ(restored.Struck(), game.Struck());
  EXPECT_EQ(restored.Seed(), std::optional<std::uint64_t>(42));
  EXPECT_EQ(restored.Level(), "moyen");
  EXPECT_EQ(restored.ElapsedMs(), 4242);
  // The saved game was running, but a restored one waits, paused, for Resume.
  EXPECT_FALSE(restored.Running());
}

TEST(History, DiffThenApplyBothWays) {
  using mosalix::history::GridState;
  GridState before;
  before.cells[0].text = '1';
  // The same on both sides, so cell 5 must not appear in the difference.
  before.cells[5].background = 0xFF00FF00;
  GridState after = before;
  after.cells[0].text = '\0';
  // A change of colour alone is enough to list a cell.
  after.cells[1295].symbol = 0xFFFF0000;
  after.notes[7] = Bit(3);
  after.struck[9] = Bit(4);
  after.protect = true;
  after.puzzle[3] = 'K';
  const mosalix::history::Change change = mosalix::history::Diff(before, after);
  ASSERT_EQ(change.cells.size(), 2u);
  EXPECT_EQ(change.cells[0].n, 1);
  // A cell change is numbered from 1 as in the grid, so index 1295 becomes 1296, while a note
  // change keeps the index from 0.
  EXPECT_EQ(change.cells[1].n, 1296);
  ASSERT_EQ(change.notes.size(), 1u);
  EXPECT_EQ(change.notes[0].cell, 7);
  EXPECT_TRUE(change.struck && change.puzzle && change.protect);
  EXPECT_TRUE(mosalix::history::Diff(after, after).Empty());

  GridState state = before;
  // True goes forward to the new state, false back to the old one. One Change has to hold both
  // sides for this to work.
  mosalix::history::Apply(change, true, state);
  EXPECT_TRUE(mosalix::history::Diff(state, after).Empty());
  mosalix::history::Apply(change, false, state);
  EXPECT_TRUE(mosalix::history::Diff(state, before).Empty());

  // A typed symbol's step carries neither the puzzle nor the struck candidates.
  GridState typed = before;
  typed.cells[100].text = 'A';
  const mosalix::history::Change small = mosalix::history::Diff(before, typed);
  EXPECT_EQ(small.cells.size(), 1u);
  // These parts are absent when unchanged, which keeps the step of a single symbol small.
  EXPECT_FALSE(small.puzzle || small.struck || small.protect);
  EXPECT_TRUE(small.notes.empty());
}

}  // namespace
