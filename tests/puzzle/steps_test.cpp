// Steps, hints and explanations: the techniques of step 4 against plain
// versions of them, a table of grids on which each is the next step, every
// step seen checked against the solution, the wording of the sentences, the
// verdicts a hint gives before a step, and explanations that agree with the
// rating.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "expert.h"
#include "generator.h"
#include "hint.h"
#include "puzzle_grids.h"
#include "rating.h"
#include "reference_expert.h"

namespace mosalix::puzzle {
namespace {

using testing::Generated;
using testing::LoadGrid;
using testing::NamedGrid;
using testing::NoPlaceForZero;
using testing::TwoEqualGivensInRow4;
using testing::WithoutRectangle;

// The explanation that stops where steps 1 to 4 stall, as without the chains.
Explanation ExplainToTheStall(const Cells& grid, ExplainOptions options = {}) {
  // `options` is taken by value, so switching the chains off here leaves the caller's own options
  // as they were.
  options.chains = false;
  return Explain(grid, options);
}

// The shift is made on a Mask because symbols run up to 35, for Z, which is past the width of an
// int.
constexpr Mask Bit(int s) { return Mask{1} << s; }
// Symbols here count from 0 with '0' as 0, so 'A' is 10, 'K' is 20 and 'Z' is 35; the subtraction
// turns the count from 1 of SymbolIndex into that bit number.
int SymbolOf(char ch) { return SymbolIndex(ch) - 1; }

// No placement and no strike of `step` contradicts `solution`.
void ExpectSound(const Step& step, const Cells& solution) {
  // An empty step would pass the loop below without one check. A failed ASSERT in a helper leaves
  // the helper but not the test that called it, so callers carry on after it.
  ASSERT_FALSE(step.cells.empty()) << step.sentence;
  // A step that neither places nor strikes would leave the position as it was, and the loops that
  // apply step after step would meet it again without end.
  EXPECT_TRUE(step.Places() || step.Strikes()) << step.sentence;
  for (const StepCell& c : step.cells) {
    // The solution is a grid of characters while steps hold symbol numbers, hence the conversion.
    // A cell that is there just as part of the pattern has a negative `placed` and an empty
    // `struck`, and passes both checks.
    const int s = SymbolOf(solution[static_cast<std::size_t>(c.cell)]);
    if (c.placed >= 0) {
      EXPECT_EQ(c.placed, s) << "wrong placement in " << CellLabel(c.cell) << ": " << step.sentence;
    }
    EXPECT_FALSE(c.struck & Bit(s)) << "the solution struck from " << CellLabel(c.cell) << ": " << step.sentence;
  }
}

// The plain versions test candidate bits without asking whether a cell is filled, so they count on
// the board giving 0 for a filled cell; a leftover bit there would add a false place for the
// symbol.
reference::Candidates Snapshot(const Board& board) {
  reference::Candidates cand{};
  for (int cell = 0; cell < kCellCount; ++cell) cand[cell] = board.Candidates(cell);
  return cand;
}

// Leaves out the cells that just show the pattern, and keys the rest by cell so that two steps
// compare equal whatever order they list their cells in. Were a cell listed twice with strikes,
// the later mask would replace the earlier one.
std::map<int, Mask> StruckBy(const Step& step) {
  std::map<int, Mask> struck;
  for (const StepCell& c : step.cells) {
    if (c.struck != 0) struck[c.cell] = c.struck;
  }
  return struck;
}

// The engine's instance and the plain one: the same, or neither.
void ExpectSame(const std::optional<Step>& fast, const std::optional<reference::Found>& slow, const char* what) {
  // Describe writes the sentence into the step it is given, so it works on a copy. The lambda
  // dereferences `fast` and must be called only when there is a step, as the condition in the
  // message below makes sure.
  const auto told = [&] {
    Step copy = *fast;
    return ": " + Describe(copy);
  };
  // Once this has passed, either both are present or both are empty, so the single test of `fast`
  // on the next line also covers `slow`.
  ASSERT_EQ(fast.has_value(), slow.has_value()) << what << (fast ? told() : std::string());
  if (!fast) return;
  EXPECT_EQ(fast->technique, slow->technique) << what;
  EXPECT_EQ(fast->symbols, Bit(slow->symbol)) << what;
  EXPECT_EQ(StruckBy(*fast), slow->struck) << what;
  switch (fast->technique) {
    case Technique::XWing:
    case Technique::Swordfish:
    // The vectors are compared in order: base lines first, then cover lines, each group by rising
    // number. The same fish with its two groups exchanged would fail.
    case Technique::Jellyfish: EXPECT_EQ(fast->units, slow->units) << what; break;
    case Technique::XYWing:
    case Technique::XYZWing:
      ASSERT_EQ(fast->chain.size(), 3u);
      // The order of the two pincers counts too: the plain version collects the pivot's peers by
      // rising cell and pairs i < j, so the engine has to put the pincer of lower cell number
      // first and the pivot in the middle.
      EXPECT_EQ((std::vector<int>{fast->chain[0].cell, fast->chain[1].cell, fast->chain[2].cell}), slow->cells) << what;
      break;
    default: {
      // An X-chain is measured in links and an XY-chain in cells: four nodes make an X-chain of
      // length 3, whereas three nodes already make an XY-chain of length 3. The inner cells are
      // not compared, since chains of equal length can join the same two ends by different ways.
      const int length = fast->technique == Technique::XChain ? static_cast<int>(fast->chain.size()) - 1
                                                              : static_cast<int>(fast->chain.size());
      EXPECT_EQ(length, slow->length) << what;
      EXPECT_EQ((std::vector<int>{fast->chain.front().cell, fast->chain.back().cell}), slow->cells) << what;
    }
  }
}

// Calls `stall(board)` on every board where the techniques of steps 1 to 3
// are stuck while the grid is explained with those of step 4 too, then takes
// the step 4 step; returns the steps 4 taken.
int ForEachStall(const Cells& grid, const std::function<void(const Board&)>& stall) {
  const auto board = std::make_unique<Board>();
  board->Load(grid);
  Step step;
  Counts counts{};
  int taken = 0;
  for (;;) {
    // The 3 keeps TakeStep to the techniques of steps 1 to 3. Going back to the top after each
    // success means that a step 4 technique is looked for only when none of the easier ones
    // applies any more.
    if (TakeStep(*board, step, counts, 3)) continue;
    // The callback comes before the step 4 step is performed, so it sees the board exactly as
    // FindExpertStep will. It is also called on the last board, where no such step is found, so it
    // runs once more than the number returned.
    stall(*board);
    const std::optional<Step> found = FindExpertStep(*board);
    if (!found) return taken;
    // FindExpertStep takes a step off no board by itself; without Perform the same step would be
    // found again and the loop would not end.
    board->Perform(*found);
    ++taken;
  }
}

// ---- Grids on which one technique of step 4 is the next step -------------

// Each grid was cut from the explanation of a generated puzzle at a stall of
// the techniques of steps 1 to 3 (bench_steps --stalls): its cells then,
// with nothing struck. On it, steps 1 to 3 are stuck again and the technique
// named is the easiest that applies.
struct StallGrid {
  // The technique is both what the test expects and, through its key, what names the two files to
  // load.
  Technique technique;
  // GoogleTest finds this by argument-dependent lookup and prints the key in its messages, in
  // place of the raw bytes of the struct.
  friend void PrintTo(const StallGrid& g, std::ostream* os) { *os << TechniqueKey(g.technique); }
};

// Both files are found from the technique's key: Technique::XChain reads steps/x_chain.sdk and
// steps/x_chain.solution.sdk. A new entry in the table therefore needs both files under its key.
class NextOnStallGrid : public ::testing::TestWithParam<StallGrid> {
 protected:
  Cells Grid() const { return LoadGrid(std::string("steps/") + TechniqueKey(GetParam().technique) + ".sdk"); }
  Cells Solution() const { return LoadGrid(std::string("steps/") + TechniqueKey(GetParam().technique) + ".solution.sdk"); }
};

TEST_P(NextOnStallGrid, IsTheTechniqueNamedSoundAndAsThePlainVersionFindsIt) {
  const Cells grid = Grid(), solution = Solution();
  // Everything below is judged against this solution, so a pair of files that do not belong
  // together must stop the test here.
  ASSERT_TRUE(search::IsSolution(grid, solution));
  const auto board = std::make_unique<Board>();
  board->Load(grid);
  Step step;
  Counts counts{};
  while (TakeStep(*board, step, counts, 3)) {
    // The grid was cut at a stall without its strikes, so steps 1 to 3 may strike those candidates
    // again, but a placement would mean that the cells were not those of a stall.
    EXPECT_FALSE(step.Places()) << "steps 1 to 3 place a symbol: " << step.sentence;
  }
  // TakeStep also runs out of steps on a full grid, so the end of the loop alone does not prove a
  // stall.
  ASSERT_FALSE(board->Solved());
  std::optional<Step> next = FindExpertStep(*board);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->technique, GetParam().technique) << Describe(*next);
  ExpectSound(*next, solution);

  // Only the technique named, and those after it, apply: each finder of step 4 against its plain version.
  const reference::Candidates cand = Snapshot(*board);
  // Sizes 2, 3 and 4 are X-wing, Swordfish and Jellyfish. For a technique easier than the one
  // named, ExpectSame is met by both sides finding nothing.
  for (int size = 2; size <= 4; ++size) ExpectSame(FindFish(*board, size), reference::Fish(cand, size), "fish");
  ExpectSame(FindXYWing(*board), reference::Wing(cand, false), "XY-wing");
  ExpectSame(FindXYZWing(*board), reference::Wing(cand, true), "XYZ-wing");
  // The plain version has no default bound, so it is handed the engine's constant; with different
  // bounds, a chain longer than one of them would be found by one side alone.
  ExpectSame(FindXChain(*board), reference::XChain(cand, kXChainLinks), "X-chain");
  ExpectSame(FindXYChain(*board), reference::XYChain(cand, kXYChainCells), "XY-chain");

  // The hint on the grid as it stands reaches it after the eliminations of steps 2 and 3.
  Position position;
  // Givens and cells are the same grid because nothing has been typed into it yet.
  position.givens = position.cells = grid;
  HintOptions options;
  options.solution = &solution;
  for (int hints = 0;; ++hints) {
    // Bounds the walk, so that a hint which changes nothing in the position fails the test instead
    // of hanging it.
    ASSERT_LT(hints, 2000);
    const Hint hint = NextHint(position, options);
    ASSERT_EQ(hint.kind, HintKind::Step) << hint.sentence;
    ExpectSound(hint.step, solution);
    if (StepOf(hint.step.technique) == 4) {
      EXPECT_EQ(hint.step.technique, GetParam().technique);
      // `next` came from a board worked on directly, this step from a Position rebuilt hint by
      // hint; equal strikes show that the eliminations survived being carried in
      // `position.struck`.
      EXPECT_EQ(StruckBy(hint.step), StruckBy(*next)) << hint.sentence;
      break;
    }
    // NextHint keeps nothing for the next call that this test relies on: progress is what
    // ApplyStep writes into `position`, so leaving it out would bring the same hint back.
    ApplyStep(hint.step, position);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NextOnStallGrid,
                         ::testing::Values(StallGrid{Technique::XWing}, StallGrid{Technique::Swordfish},
                                           StallGrid{Technique::Jellyfish}, StallGrid{Technique::XYWing},
                                           StallGrid{Technique::XYZWing}, StallGrid{Technique::XChain},
                                           StallGrid{Technique::XYChain}),
                         [](const ::testing::TestParamInfo<StallGrid>& info) {
                           // GoogleTest accepts only letters, digits and underscores in the names
                           // of parameterized tests, so a technique's key has to keep to these and
                           // be unique.
                           return std::string(TechniqueKey(info.param.technique));
                         });

// ---- Every stall of whole puzzles, finder by finder ----------------------

class FindersAgainstReference : public ::testing::TestWithParam<NamedGrid> {};

TEST_P(FindersAgainstReference, AtEveryStallOfAnExplanation) {
  const Cells grid = GetParam().grid();
  const Rating rating = Rate(grid);
  int stalls = 0;
  // The lambda runs inside the walk, on a board that it can read but not change, so the searches
  // made here do not alter the steps taken next.
  const int taken = ForEachStall(grid, [&](const Board& board) {
    ++stalls;
    const reference::Candidates cand = Snapshot(board);
    for (int size = 2; size <= 4; ++size) ExpectSame(FindFish(board, size), reference::Fish(cand, size), "fish");
    ExpectSame(FindXYWing(board), reference::Wing(cand, false), "XY-wing");
    ExpectSame(FindXYZWing(board), reference::Wing(cand, true), "XYZ-wing");
    ExpectSame(FindXChain(board), reference::XChain(cand, kXChainLinks), "X-chain");
    ExpectSame(FindXYChain(board), reference::XYChain(cand, kXYChainCells), "XY-chain");
    // Shorter bounds find the same or nothing.
    ExpectSame(FindXChain(board, 5), reference::XChain(cand, 5), "X-chain of 5 links");
    // Here 5 counts cells, whereas for the X-chain above it counts links, that is six cells.
    // X-chains have an odd number of links, so that bound allows lengths 3 and 5.
    ExpectSame(FindXYChain(board, 5), reference::XYChain(cand, 5), "XY-chain of 5 cells");
    if (const std::optional<Step> step = FindExpertStep(board)) {
      // `rating.solution` is worth comparing with only when the grid has exactly one solution.
      if (rating.verdict == Verdict::One) ExpectSound(*step, rating.solution);
    }
  });
  EXPECT_GT(stalls, 0);
  // A grid below Extreme must have needed at least one step 4 technique to belong here; an Extreme
  // one may stall without any of them applying.
  EXPECT_EQ(taken > 0 || rating.level == Level::Extreme, true);
}

// The grids are functions, not Cells, so that loading or generating waits until a test calls them;
// the list itself is read before any test runs, when the tests are registered.
const NamedGrid kStallGrids[] = {
    {"Extreme1", [] { return LoadGrid("extreme-1.sdk"); }},
    {"BenchHardUnique1", [] { return LoadGrid("bench36/hard-unique-1.sdk"); }},
    {"GeneratedExpert", [] { return Generated(Level::Expert, 3); }},
};

INSTANTIATE_TEST_SUITE_P(Grids, FindersAgainstReference, ::testing::ValuesIn(kStallGrids),
                         [](const ::testing::TestParamInfo<NamedGrid>& info) { return std::string(info.param.name); });

// ---- Explanations --------------------------------------------------------

class ExplainGrid : public ::testing::TestWithParam<NamedGrid> {};

// Every step sound, the grid reached as the steps make it, and the same
// counts as the rating (both take the easiest step, one at a time).
TEST_P(ExplainGrid, StepsAreSoundAndAgreeWithTheRating) {
  const Cells grid = GetParam().grid();
  const Rating rating = Rate(grid);
  // Without this, the later checks would compare steps with a solution that the rating may not
  // have.
  ASSERT_EQ(rating.verdict, Verdict::One);
  // The chains past step 4 are left off because `leftByTechniques` is compared below with the
  // cells this explanation leaves empty.
  const Explanation e = ExplainToTheStall(grid);
  ASSERT_EQ(e.verdict, Verdict::One);
  EXPECT_EQ(e.givens, rating.givens);
  EXPECT_EQ(e.counts, rating.counts);
  EXPECT_EQ(e.left, rating.leftByTechniques);
  Cells cells = grid;
  int placements = 0;
  for (const Step& step : e.steps) {
    ExpectSound(step, rating.solution);
    EXPECT_FALSE(step.sentence.empty());
    for (const StepCell& c : step.cells) {
      if (c.placed < 0) continue;
      // A cell filled twice would count as two placements and hide the first symbol, so the cell
      // must still be empty when a step fills it.
      EXPECT_EQ(cells[static_cast<std::size_t>(c.cell)], '\0');
      cells[static_cast<std::size_t>(c.cell)] = IndexSymbolChar(c.placed);
      ++placements;
    }
  }
  EXPECT_EQ(cells, e.reached);
  // The grid has 36 x 36 = 1296 cells, each of them a given, placed by a step or left empty. With
  // 400 givens and 96 cells left, for example, the steps must have placed 800.
  EXPECT_EQ(placements, kCellCount - rating.givens - e.left);
  if (e.left == 0) {
    EXPECT_EQ(e.reached, rating.solution);
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, ExplainGrid,
                         ::testing::Values(NamedGrid{"Moyen1", [] { return LoadGrid("moyen-1.sdk"); }},
                                           NamedGrid{"Difficile1", [] { return LoadGrid("difficile-1.sdk"); }},
                                           NamedGrid{"Extreme1", [] { return LoadGrid("extreme-1.sdk"); }},
                                           NamedGrid{"StallXChain", [] { return LoadGrid("steps/x_chain.sdk"); }},
                                           NamedGrid{"GeneratedExpert", [] { return Generated(Level::Expert, 1); }},
                                           NamedGrid{"GeneratedExpert2", [] { return Generated(Level::Expert, 2); }}),
                         [](const ::testing::TestParamInfo<NamedGrid>& info) { return std::string(info.param.name); });

TEST(Explain, GivesNoStepWhenTheGridHasNoOneSolution) {
  const Explanation conflicts = Explain(TwoEqualGivensInRow4());
  EXPECT_EQ(conflicts.verdict, Verdict::Conflicts);
  EXPECT_FALSE(conflicts.conflicts.empty());
  EXPECT_EQ(Explain(NoPlaceForZero()).verdict, Verdict::None);
  const Explanation several = Explain(WithoutRectangle());
  EXPECT_EQ(several.verdict, Verdict::Several);
  for (const Explanation* e : {&conflicts, &several}) {
    EXPECT_TRUE(e->steps.empty());
    // `Counts{}` is all zeros, so no technique may have been counted either when there is nothing
    // to explain.
    EXPECT_EQ(e->counts, Counts{});
  }
}

TEST(Explain, StopsWhenAskedAndReportsItsProgress) {
  const Cells grid = LoadGrid("moyen-1.sdk");
  // Atomic because `stop` is the flag that another thread would set; here the progress callback
  // sets it, on the same thread.
  std::atomic<bool> stop{false};
  int calls = 0, lastEmpty = kCellCount;
  ExplainOptions options;
  options.stop = &stop;
  options.progress = [&](int steps, int empty) {
    ++calls;
    // Asks for one call after each step, with the steps numbered from 1.
    EXPECT_EQ(steps, calls);
    // Written as "less than one more", this allows an equal count: an elimination fills no cell,
    // and a placement lowers the number. It must not go up.
    EXPECT_LT(empty, lastEmpty + 1);
    lastEmpty = empty;
    if (steps == 10) stop = true;
  };
  const Explanation e = Explain(grid, options);
  EXPECT_TRUE(e.stopped);
  EXPECT_EQ(e.verdict, Verdict::Undecided);
  // The flag is set during the tenth call, so an eleventh would mean that a step was taken after
  // the request to stop.
  EXPECT_EQ(calls, 10);
}

// A cell's label read back, and what is not one.
TEST(CellLabels, ReadBack) {
  for (int cell = 0; cell < kCellCount; ++cell) EXPECT_EQ(CellFromLabel(CellLabel(cell)), cell);
  // Lower case is read as well. The CellAt visible here counts rows and columns from 0, so L5C12
  // is (4, 11); the one defined further down for the sentences counts from 1.
  EXPECT_EQ(CellFromLabel("l5c12"), CellAt(4, 11));
  // Covers missing parts, the two letters exchanged, numbers outside 1 to 36, leading zeros,
  // signs, spaces and trailing characters. A reader built on a lenient number parser would let
  // several of these through.
  for (const char* bad : {"", "L", "L1", "L1C", "C1L1", "L0C1", "L1C0", "L37C1", "L1C37", "L01C1", "L1C01", "L1C1x",
                          " L1C1", "L+1C1", "L100C1", "X1C1", "L1 C1"}) {
    EXPECT_EQ(CellFromLabel(bad), -1) << '"' << bad << '"';
  }
}

// An explanation started where another stalled, with the candidates its
// steps struck, stalls at once; the grid alone, without them, takes those
// eliminations again. A struck candidate that leaves a cell none breaks it.
TEST(Explain, StartsFromTheCandidatesStruckBefore) {
  const Cells grid = LoadGrid("extreme-1.sdk");
  const Explanation first = ExplainToTheStall(grid);
  ASSERT_EQ(first.verdict, Verdict::One);
  // With no cell left there would be no stall to start again from, and the checks below would
  // prove nothing.
  ASSERT_GT(first.left, 0);
  Position position;
  position.givens = position.cells = grid;
  // Applying the steps gathers their strikes in `position.struck`; `first.reached` has only the
  // symbols placed.
  for (const Step& step : first.steps) ApplyStep(step, position);
  ExplainOptions options;
  options.chains = false;
  options.struck = &position.struck;
  const Explanation again = Explain(first.reached, options);
  EXPECT_EQ(again.verdict, Verdict::One);
  EXPECT_TRUE(again.steps.empty());
  EXPECT_EQ(again.left, first.left);
  // The counterpart of the check above: without the strikes the same cells give steps again, which
  // shows that it was the strikes that made the second explanation stop at once.
  EXPECT_FALSE(ExplainToTheStall(first.reached).steps.empty());

  // Strikes every symbol from the first empty cell and none elsewhere, the smallest change that
  // leaves a cell without a candidate.
  Struck all{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (first.reached[static_cast<std::size_t>(cell)] == '\0') {
      all[static_cast<std::size_t>(cell)] = kFullMask;
      break;
    }
  }
  options.struck = &all;
  EXPECT_EQ(Explain(first.reached, options).verdict, Verdict::None);
}

// ---- Hints ---------------------------------------------------------------

Position PositionOf(const Cells& givens) {
  Position position;
  position.givens = position.cells = givens;
  return position;
}

// An empty cell of `grid` and a symbol it can take that its solution does not hold there.
std::pair<int, char> WrongButAllowed(const Cells& grid, const Cells& solution) {
  const auto board = std::make_unique<Board>();
  board->Load(grid);
  for (int cell = 0; cell < kCellCount; ++cell) {
    // Takes the solution's symbol out of the candidates. If a cell can take {3, 8, K} and the
    // solution holds 8, then {3, K} remains and the lowest, 3, is returned. The test for 0 below
    // matters because __builtin_ctzll has no defined result for 0.
    const Mask other = board->Candidates(cell) & ~Bit(SymbolOf(solution[static_cast<std::size_t>(cell)]));
    if (board->Value(cell) < 0 && other != 0) return {cell, IndexSymbolChar(__builtin_ctzll(other))};
  }
  // Reached when each empty cell can take nothing but its solution's symbol; callers must test for
  // a negative cell before using it as an index.
  return {-1, '\0'};
}

TEST(NextHint, TellsWhyThereIsNoStepBeforeAnyStep) {
  // Conflicts, named by their cells.
  Hint hint = NextHint(PositionOf(TwoEqualGivensInRow4()));
  EXPECT_EQ(hint.verdict, Verdict::Conflicts);
  EXPECT_EQ(hint.kind, HintKind::None);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // sentence begins with these words.
  EXPECT_EQ(hint.sentence.rfind("Conflit : ", 0), 0u) << hint.sentence;
  // The helper's name counts rows from 0 and the sentence from 1, so row 4 is "ligne 5".
  EXPECT_NE(hint.sentence.find("la ligne 5, en L5C8 et L5C9"), std::string::npos) << hint.sentence;
  EXPECT_EQ(NextHint(PositionOf(NoPlaceForZero())).verdict, Verdict::None);
  EXPECT_EQ(NextHint(PositionOf(WithoutRectangle())).verdict, Verdict::Several);

  // A typed symbol the grid allows but the one solution does not: that cell is named.
  const Cells givens = LoadGrid("moyen-1.sdk"), solution = LoadGrid("moyen-1.solution.sdk");
  const auto [cell, symbol] = WrongButAllowed(givens, solution);
  ASSERT_GE(cell, 0);
  Position typed = PositionOf(givens);
  typed.cells[static_cast<std::size_t>(cell)] = symbol;
  // With a null pointer NextHint has to find the solution itself, and the outcome must be the
  // same. The cast gives both items of the braced list one type, without which the loop would not
  // compile.
  for (const Cells* known : {static_cast<const Cells*>(nullptr), &solution}) {
    HintOptions options;
    options.solution = known;
    hint = NextHint(typed, options);
    EXPECT_EQ(hint.verdict, Verdict::One);
    EXPECT_EQ(hint.kind, HintKind::WrongSymbol);
    EXPECT_EQ(hint.wrongCells, std::vector<int>{cell});
    EXPECT_NE(hint.sentence.find(CellLabel(cell)), std::string::npos) << hint.sentence;
  }
  // A conflict comes before the wrong symbol: the same symbol typed twice in a row.
  Position twice = typed;
  // `cell / kSide * kSide` is the first cell of the row: for cell 40 it is 36, and the loop covers
  // 36 to 71.
  for (int other = cell / kSide * kSide; other < cell / kSide * kSide + kSide; ++other) {
    if (twice.cells[static_cast<std::size_t>(other)] == '\0' && other != cell) {
      twice.cells[static_cast<std::size_t>(other)] = symbol;
      break;
    }
  }
  EXPECT_EQ(NextHint(twice).verdict, Verdict::Conflicts);

  // The full grid counts as solved both when all of it is given and when it is typed over the
  // givens, as just below.
  EXPECT_EQ(NextHint(PositionOf(solution)).kind, HintKind::Solved);
  Position full = PositionOf(givens);
  full.cells = solution;
  EXPECT_EQ(NextHint(full).kind, HintKind::Solved);

  // The flag is up before the call and no solution is supplied, so the search is stopped before it
  // can decide how many solutions there are.
  const std::atomic<bool> stop{true};
  HintOptions stopped;
  stopped.limits.stop = &stop;
  EXPECT_EQ(NextHint(PositionOf(LoadGrid("extreme-1.sdk")), stopped).verdict, Verdict::Undecided);
}

TEST(NextHint, RefusesASolutionThatIsNotOne) {
  const Cells givens = LoadGrid("moyen-1.sdk");
  Cells wrong = LoadGrid("moyen-1.solution.sdk");
  // Cells 0 and 1 share a row and a box, which stay complete after the swap; the first two columns
  // each get a symbol twice. A check of rows and boxes alone would miss it.
  std::swap(wrong[0], wrong[1]);
  HintOptions options;
  options.solution = &wrong;
  EXPECT_THROW(NextHint(PositionOf(givens), options), std::invalid_argument);
  Position bad = PositionOf(givens);
  // Cells take capital letters only, although labels such as "l5c12" may be typed in lower case.
  bad.cells[3] = 'a';
  EXPECT_THROW(NextHint(bad), std::invalid_argument);
}

// Hint after hint, each applied, from the givens to the full grid; the
// steps sound, the same with the solution given or searched for.
TEST(NextHint, WalksAnExpertPuzzleToItsSolution) {
  const Cells givens = LoadGrid("steps/x_chain.sdk"), solution = LoadGrid("steps/x_chain.solution.sdk");
  Position position = PositionOf(givens);
  HintOptions options;
  options.solution = &solution;
  // Asked for without options, so the solution is searched for; the sentence must not depend on
  // where the solution came from.
  const Hint searched = NextHint(position);
  const Hint known = NextHint(position, options);
  ASSERT_EQ(known.kind, HintKind::Step);
  EXPECT_EQ(known.sentence, searched.sentence);
  Counts used{};
  int hints = 0;
  for (;; ++hints) {
    // Four hints per cell, 5184 in all, stop a walk that no longer moves forward.
    ASSERT_LT(hints, kCellCount * 4);
    const Hint hint = NextHint(position, options);
    if (hint.kind == HintKind::Solved) break;
    ASSERT_EQ(hint.kind, HintKind::Step) << hint.sentence;
    EXPECT_EQ(hint.sentence, hint.step.sentence);
    ExpectSound(hint.step, solution);
    ++used[static_cast<int>(hint.step.technique)];
    ApplyStep(hint.step, position);
  }
  EXPECT_EQ(position.cells, solution);
  // A Search hint reads its symbol from the solution, so one of them would let the walk finish
  // without the techniques having solved the puzzle.
  EXPECT_EQ(used[static_cast<int>(Technique::Search)], 0);
  EXPECT_GT(used[static_cast<int>(Technique::XChain)], 0);
}

// Where every technique is stuck, the hint is the search's: the solution's
// symbol in the empty cell of fewest candidates.
TEST(NextHint, FallsBackOnTheSolutionWhereTheTechniquesAreStuck) {
  const Cells givens = LoadGrid("extreme-1.sdk"), solution = LoadGrid("extreme-1.solution.sdk");
  const Explanation e = ExplainToTheStall(givens);
  ASSERT_GT(e.left, 0);
  Position position = PositionOf(givens);
  for (const Step& step : e.steps) ApplyStep(step, position);
  HintOptions options;
  options.solution = &solution;
  // Must match ExplainToTheStall: with the chains on, a further technique could still find a step
  // and the search would not be reached.
  options.chains = false;
  const Hint hint = NextHint(position, options);
  ASSERT_EQ(hint.kind, HintKind::Step);
  ASSERT_EQ(hint.step.technique, Technique::Search) << hint.sentence;
  ExpectSound(hint.step, solution);
  const StepCell& placed = hint.step.cells.front();
  const auto board = std::make_unique<Board>();
  board->Load(position.cells);
  for (int cell = 0; cell < kCellCount; ++cell) {
    // Load sees only the symbols, so the candidates struck on the way have to be removed again,
    // one bit at a time; `m &= m - 1` clears the lowest bit just handled. Without this, the counts
    // below would be too high.
    for (Mask m = position.struck[static_cast<std::size_t>(cell)]; m != 0; m &= m - 1) board->Remove(cell, __builtin_ctzll(m));
  }
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (board->Value(cell) >= 0) continue;
    EXPECT_GE(__builtin_popcountll(board->Candidates(cell)), __builtin_popcountll(placed.pattern));
    // Settles ties: an earlier cell must have strictly more candidates. If the chosen cell has 2,
    // an earlier cell with 2 would fail here, while a later one may have 2 as well.
    if (cell < placed.cell) {
      EXPECT_GT(__builtin_popcountll(board->Candidates(cell)), __builtin_popcountll(placed.pattern));
    }
  }
  EXPECT_EQ(placed.pattern, board->Candidates(placed.cell));
  EXPECT_NE(hint.sentence.find(CellLabel(placed.cell)), std::string::npos);
}

// Candidates struck that the solution holds (from a grid since changed) are
// not taken into account; the others are.
TEST(NextHint, UsesStruckCandidatesButNotThoseOfTheSolution) {
  const Cells givens = LoadGrid("moyen-1.sdk"), solution = LoadGrid("moyen-1.solution.sdk");
  HintOptions options;
  options.solution = &solution;
  Position position = PositionOf(givens);
  const Hint first = NextHint(position, options);
  ASSERT_EQ(first.kind, HintKind::Step);
  const StepCell& placed = first.step.cells.front();
  ASSERT_GE(placed.placed, 0);
  // Striking the solution's symbol from the cell the hint fills changes nothing.
  Position stale = position;
  // Simulates a strike left over from another state of the grid. Obeying it would rule out the
  // true symbol, so the hint must come out word for word as before.
  stale.struck[static_cast<std::size_t>(placed.cell)] = Bit(placed.placed);
  EXPECT_EQ(NextHint(stale, options).sentence, first.sentence);
  // Striking every other candidate of some empty cell makes it a naked single, placed first.
  const auto board = std::make_unique<Board>();
  board->Load(givens);
  int target = -1;
  for (int cell = kCellCount - 1; cell >= 0 && target < 0; --cell) {
    // More than three candidates means that the cell is no naked single yet, so it is the strikes
    // made below that turn it into one.
    if (board->Value(cell) < 0 && __builtin_popcountll(board->Candidates(cell)) > 3) target = cell;
  }
  ASSERT_GE(target, 0);
  const int s = SymbolOf(solution[static_cast<std::size_t>(target)]);
  // Leaves the solution's symbol as the one candidate not struck; had it been struck too, it would
  // be ignored as in the stale case above.
  position.struck[static_cast<std::size_t>(target)] = board->Candidates(target) & ~Bit(s);
  const Hint hint = NextHint(position, options);
  ASSERT_EQ(hint.kind, HintKind::Step);
  EXPECT_EQ(hint.step.technique, Technique::NakedSingle);
  EXPECT_EQ(hint.step.cells.front().cell, target);
  EXPECT_EQ(hint.step.cells.front().placed, s);
}

TEST(ApplyStep, PlacesAndStrikes) {
  Position position = PositionOf(LoadGrid("moyen-1.sdk"));
  Step step;
  step.technique = Technique::Pointing;
  step.AddStrike(5, Bit(3) | Bit(7));
  // A pattern cell is there to be shown, so applying the step must strike nothing from it, as the
  // check on cell 6 confirms.
  step.AddPattern(6, Bit(3));
  ApplyStep(step, position);
  EXPECT_EQ(position.struck[5], Bit(3) | Bit(7));
  EXPECT_EQ(position.struck[6], 0u);
  Step single;
  single.technique = Technique::NakedSingle;
  single.AddPlacement(5, 9);
  ApplyStep(single, position);
  EXPECT_EQ(position.cells[5], '9');
  // Filling the cell also clears the strikes noted for it by the step before, so they do not
  // linger under the symbol.
  EXPECT_EQ(position.struck[5], 0u);
}

// ---- Sentences -----------------------------------------------------------

int CellAt(int row, int column) { return (row - 1) * kSide + column - 1; }

// Each case builds its step by hand, so the wording is tested apart from the finders and a change
// in what they find first does not disturb it.
struct SentenceCase {
  const char* name;
  std::function<Step()> step;
  const char* sentence;
  friend void PrintTo(const SentenceCase& c, std::ostream* os) { *os << c.name; }
};

class Sentence : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(Sentence, TellsThePatternAndWhatItDoes) {
  // Not const: Describe both returns the sentence and stores it in the step, and the two are
  // checked in turn.
  Step step = GetParam().step();
  EXPECT_EQ(Describe(step), GetParam().sentence);
  EXPECT_EQ(step.sentence, GetParam().sentence);
}

INSTANTIATE_TEST_SUITE_P(
    Wording, Sentence,
    ::testing::Values(
        SentenceCase{"NakedPairInARow",
                     [] {
                       Step s;
                       s.technique = Technique::NakedPair;
                       s.symbols = Bit(4) | Bit(SymbolOf('K'));
                       // Units are numbered rows 0 to 35, columns 36 to 71, then boxes 72 to 107,
                       // so 11 is row 12.
                       s.units = {11};
                       // Strikes and pattern cells are added out of order on purpose of the check:
                       // columns 9 then 5 and 17 then 3 must come out as 5, 9 and 3, 17.
                       s.AddStrike(CellAt(12, 9), Bit(SymbolOf('K')));
                       s.AddPattern(CellAt(12, 17), s.symbols);
                       s.AddPattern(CellAt(12, 3), s.symbols);
                       s.AddStrike(CellAt(12, 5), Bit(4));
                       return s;
                     },
                     "Paire nue {4, K} dans la ligne 12 (colonnes 3 et 17) : 4 et K sont retirés des autres cases "
                     "de la ligne : L12C5 (4) et L12C9 (K)."},
        SentenceCase{"HiddenTripleInABox",
                     [] {
                       Step s;
                       s.technique = Technique::HiddenTriple;
                       s.symbols = Bit(1) | Bit(2) | Bit(3);
                       s.units = {72 + 1};
                       s.AddPattern(CellAt(1, 7), Bit(1) | Bit(2));
                       // The same cell is part of the pattern and loses a candidate, so the
                       // sentence names it in both lists; L3C9 below has no strike and appears in
                       // the first alone.
                       s.AddStrike(CellAt(1, 7), Bit(9));
                       s.AddPattern(CellAt(2, 8), Bit(2) | Bit(3));
                       s.AddStrike(CellAt(2, 8), Bit(9) | Bit(10));
                       s.AddPattern(CellAt(3, 9), Bit(3));
                       return s;
                     },
                     "Triplet caché {1, 2, 3} dans le bloc 2 : ces symboles ne peuvent aller qu'en L1C7, L2C8 et L3C9 ; "
                     "les autres candidats de ces cases sont retirés : L1C7 (9) et L2C8 (9 et A)."},
        SentenceCase{"HiddenSingleInAColumn",
                     [] {
                       Step s;
                       s.technique = Technique::HiddenSingle;
                       s.symbols = Bit(35);
                       s.units = {36 + 35};
                       s.AddPlacement(CellAt(36, 36), 35);
                       return s;
                     },
                     "Singleton caché : dans la colonne 36, Z ne peut aller qu'en L36C36 ; il y est placé."},
        SentenceCase{"ClaimingInARow",
                     [] {
                       Step s;
                       s.technique = Technique::Claiming;
                       s.symbols = Bit(0);
                       // The unit the symbol is confined in comes first, then the one it is struck
                       // from: row 9, then box 9.
                       s.units = {8, 72 + 8};
                       s.AddPattern(CellAt(9, 13), Bit(0));
                       s.AddPattern(CellAt(9, 15), Bit(0));
                       s.AddStrike(CellAt(10, 14), Bit(0));
                       return s;
                     },
                     "Candidats bloqués (réclamation) : dans la ligne 9, 0 ne peut aller que dans le bloc 9 "
                     "(L9C13 et L9C15) ; 0 est retiré du reste du bloc 9 : L10C14."},
        SentenceCase{"XWingOnColumns",
                     [] {
                       Step s;
                       s.technique = Technique::XWing;
                       s.symbols = Bit(7);
                       // Base lines before cover lines: columns 4 and 20, then rows 3 and 9.
                       // Swapping the pairs would tell of a fish based on rows.
                       s.units = {36 + 3, 36 + 19, 2, 8};
                       for (int cell : {CellAt(3, 4), CellAt(9, 4), CellAt(3, 20), CellAt(9, 20)}) s.AddPattern(cell, Bit(7));
                       s.AddStrike(CellAt(3, 30), Bit(7));
                       return s;
                     },
                     "X-wing sur 7 : dans les colonnes 4 et 20, 7 ne peut aller que dans les lignes 3 et 9 ; 7 est "
                     "retiré du reste de ces lignes : L3C30."},
        SentenceCase{"XYWing",
                     [] {
                       Step s;
                       s.technique = Technique::XYWing;
                       s.symbols = Bit(SymbolOf('K'));
                       s.AddPattern(CellAt(5, 7), Bit(3) | Bit(8));
                       s.AddPattern(CellAt(5, 12), Bit(3) | Bit(SymbolOf('K')));
                       s.AddPattern(CellAt(9, 7), Bit(8) | Bit(SymbolOf('K')));
                       s.AddStrike(CellAt(9, 12), Bit(SymbolOf('K')));
                       // A node gives its cell, the symbol it holds if the chain's first cell is
                       // not the one struck, the unit shared with the next node (-1 for the last)
                       // and whether the two are a conjugate pair. If L5C12 is not K it is 3, so
                       // the pivot is 8 and L9C7 is K, which is 20.
                       s.chain = {{CellAt(5, 12), 3, 4, false}, {CellAt(5, 7), 8, 36 + 6, false}, {CellAt(9, 7), 20, -1, false}};
                       return s;
                     },
                     "XY-wing : le pivot L5C7 {3, 8} voit L5C12 {3, K} et L9C7 {8, K} ; quel que soit le pivot, l'une "
                     "de ces deux cases est K, donc K est retiré des cases qui les voient toutes deux : L9C12."},
        SentenceCase{"XChainOfConjugatePairsIsSimpleColouring",
                     [] {
                       Step s;
                       s.technique = Technique::XChain;
                       s.symbols = Bit(2);
                       // All three links are marked as conjugate pairs, even the middle one, where
                       // the chain needs no more than a weak link; that is what earns the words
                       // "coloriage simple".
                       s.chain = {{CellAt(14, 20), 2, 36 + 19, true},
                                  {CellAt(23, 20), 2, 22, true},
                                  {CellAt(23, 14), 2, 72 + 20, true},
                                  {CellAt(21, 13), 2, -1, false}};
                       for (const ChainNode& n : s.chain) s.AddPattern(n.cell, Bit(2));
                       s.AddStrike(CellAt(14, 13), Bit(2));
                       return s;
                     },
                     "Chaîne X (coloriage simple) sur 2 : si L14C20 n'est pas 2, L23C20 l'est (colonne 20), donc "
                     "L23C14 ne l'est pas (ligne 23), donc L21C13 l'est (bloc 21) ; L14C20 ou L21C13 est donc 2, et 2 "
                     "est retiré des cases qui voient les deux : L14C13."},
        SentenceCase{"XYChain",
                     [] {
                       Step s;
                       s.technique = Technique::XYChain;
                       s.symbols = Bit(4);
                       // Each node holds what its cell is forced to: L2C3 is 9 if not 4, so L2C8
                       // is K through row 2 (unit 1), so L7C8 is 4 through column 8 (unit 43).
                       // L7C3 sees both ends and loses 4.
                       s.chain = {{CellAt(2, 3), 9, 1, false}, {CellAt(2, 8), 20, 36 + 7, false}, {CellAt(7, 8), 4, -1, false}};
                       s.AddPattern(CellAt(2, 3), Bit(4) | Bit(9));
                       s.AddPattern(CellAt(2, 8), Bit(9) | Bit(20));
                       s.AddPattern(CellAt(7, 8), Bit(20) | Bit(4));
                       s.AddStrike(CellAt(7, 3), Bit(4));
                       return s;
                     },
                     "Chaîne XY : si L2C3 {4, 9} n'est pas 4, c'est 9, donc L2C8 {9, K} est K (ligne 2), donc L7C8 "
                     "{4, K} est 4 (colonne 8) ; L2C3 ou L7C8 est donc 4, et 4 est retiré des cases qui voient les "
                     "deux : L7C3."}),
    [](const ::testing::TestParamInfo<SentenceCase>& info) { return std::string(info.param.name); });

// Every sentence of a whole explanation names its technique and every cell it acts on.
TEST(Sentence, NamesTheTechniqueAndEveryCellActedOn) {
  const Explanation e = Explain(LoadGrid("steps/x_chain.sdk"));
  ASSERT_EQ(e.verdict, Verdict::One);
  for (const Step& step : e.steps) {
    EXPECT_EQ(step.sentence.rfind(TechniqueLabel(step.technique), 0), 0u) << step.sentence;
    EXPECT_EQ(step.sentence.back(), '.');
    for (const StepCell& c : step.cells) {
      // Cells that just show the pattern are exempt, since the wording need not name each of them.
      if (c.struck != 0 || c.placed >= 0) {
        EXPECT_NE(step.sentence.find(CellLabel(c.cell)), std::string::npos) << step.sentence;
      }
    }
  }
}

}  // namespace
}  // namespace mosalix::puzzle
