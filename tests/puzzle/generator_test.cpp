// The generator: puzzles of every level with one solution and the level
// asked, made again from their seed, minimal when asked, with givens in every
// unit; "facile" ones filled by the window's solution run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "generator.h"
#include "puzzle_grids.h"
#include "random.h"
#include "rating.h"
#include "spread.h"

namespace mosalix::puzzle {
namespace {

using testing::AfterSolutionRun;
using testing::EveryUnitHasAGiven;

// ---- The source of randomness --------------------------------------------

TEST(Random, SplitMixGivesItsPublishedFirstOutputs) {
  std::uint64_t state = 0;
  EXPECT_EQ(SplitMix64(state), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(SplitMix64(state), 0x6E789E6AA1B965F4ull);
}

TEST(Random, DrawsBelowABoundCoverTheRangeAndStayInIt) {
  Random random(7);
  for (std::uint64_t bound : {1ull, 2ull, 7ull, 36ull, 1296ull}) {
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 20000; ++i) {
      const std::uint64_t x = random.Below(bound);
      ASSERT_LT(x, bound);
      seen.insert(x);
    }
    EXPECT_EQ(seen.size(), bound);
  }
}

TEST(Random, ShuffleIsAPermutationAndSameSeedSameOrder) {
  int a[100], b[100];
  for (int i = 0; i < 100; ++i) a[i] = b[i] = i;
  Random first(99), second(99);
  first.Shuffle(a);
  second.Shuffle(b);
  EXPECT_TRUE(std::equal(a, a + 100, b));
  EXPECT_TRUE(std::is_permutation(a, a + 100, b));
  int moved = 0;
  for (int i = 0; i < 100; ++i) moved += a[i] != i;
  EXPECT_GT(moved, 80);
}

// ---- Full grids ----------------------------------------------------------

TEST(RandomFullGrid, IsAValidFullGridAndDiffersFromSeedToSeed) {
  const Cells a = RandomFullGrid(1), b = RandomFullGrid(2);
  EXPECT_TRUE(search::IsSolution(Cells{}, a));
  EXPECT_TRUE(search::IsSolution(Cells{}, b));
  EXPECT_EQ(RandomFullGrid(1), a);
  // Drawn cell by cell, not a pattern shuffled: even once the symbols of b
  // are renamed to agree with a as best as one can on row 0, most cells differ.
  char rename[128] = {};
  for (int c = 0; c < kSide; ++c) rename[static_cast<unsigned char>(b[c])] = a[c];
  int same = 0;
  for (int i = 0; i < kCellCount; ++i) same += rename[static_cast<unsigned char>(b[i])] == a[i];
  EXPECT_LT(same, 200);
}

// ---- Puzzles by level ----------------------------------------------------

struct LevelSeed {
  Level level;
  std::uint64_t seed;
  friend void PrintTo(const LevelSeed& p, std::ostream* os) { *os << LevelName(p.level) << " " << p.seed; }
};

std::string Name(const ::testing::TestParamInfo<LevelSeed>& info) {
  static const char* const names[] = {"", "Facile", "Moyen", "Difficile", "Expert", "Extreme"};
  return std::string(names[static_cast<int>(info.param.level)]) + "Seed" + std::to_string(info.param.seed);
}

Puzzle Make(Level level, std::uint64_t seed, bool minimal = false, unsigned threads = 0) {
  GenerateOptions options;
  options.threads = threads;
  options.level = level;
  options.seed = seed;
  options.minimal = minimal;
  options.reduceRounds = 2;  // the guarantee of --minimal does not hang on it; time does
  const std::optional<Puzzle> puzzle = Generate(options);
  if (!puzzle) throw std::runtime_error("no puzzle");
  return *puzzle;
}

class GeneratedPuzzle : public ::testing::TestWithParam<LevelSeed> {};

TEST_P(GeneratedPuzzle, HasOneSolutionTheLevelAskedAndGivensInEveryUnit) {
  const Puzzle p = Make(GetParam().level, GetParam().seed);
  // The rating and the complete solver, each on the givens alone.
  const Rating rating = Rate(p.givens);
  EXPECT_EQ(rating.verdict, Verdict::One);
  EXPECT_EQ(rating.level, GetParam().level);
  const search::Outcome outcome = search::CountSolutions(p.givens);
  EXPECT_EQ(outcome.verdict, search::Verdict::One);
  EXPECT_EQ(outcome.solution, p.solution);
  EXPECT_TRUE(search::IsSolution(p.givens, p.solution));
  EXPECT_EQ(p.rating.givens, testing::Givens(p.givens));
  EXPECT_TRUE(EveryUnitHasAGiven(p.givens));
  // Every symbol among the givens, in about equal numbers: the spread of
  // givens put at random, not the trace of digging one symbol after another.
  const GivenSpread spread = SpreadOf(p.givens);
  EXPECT_EQ(spread.symbolsWithout, 0);
  EXPECT_LE(spread.symbolDeviation, 4.0);
  EXPECT_GE(spread.symbols.min * 2, spread.symbols.max) << spread.symbols.min << " to " << spread.symbols.max;
  // A start that is never blank.
  EXPECT_GE(rating.pace.start, StartPlacementsWanted(GetParam().level));
  EXPECT_EQ(p.rating.pace.start, rating.pace.start);
}

TEST_P(GeneratedPuzzle, IsMadeAgainFromItsSeedAndNotFromAnother) {
  const Puzzle p = Make(GetParam().level, GetParam().seed);
  EXPECT_EQ(Make(GetParam().level, GetParam().seed).givens, p.givens);
  EXPECT_NE(Make(GetParam().level, GetParam().seed + 1000).givens, p.givens);
}

INSTANTIATE_TEST_SUITE_P(Levels, GeneratedPuzzle,
                         ::testing::Values(LevelSeed{Level::Facile, 1}, LevelSeed{Level::Facile, 2},
                                           LevelSeed{Level::Moyen, 1}, LevelSeed{Level::Moyen, 2},
                                           LevelSeed{Level::Difficile, 1}, LevelSeed{Level::Difficile, 2},
                                           LevelSeed{Level::Expert, 1}, LevelSeed{Level::Expert, 2},
                                           LevelSeed{Level::Extreme, 1}),
                         Name);

// "extrême" tries its removals side by side: the same puzzle on one thread
// as on three.
TEST(GeneratedExtreme, IsTheSameOnOneThreadAsOnSeveral) {
  EXPECT_EQ(Make(Level::Extreme, 1, false, 1).givens, Make(Level::Extreme, 1, false, 3).givens);
}

// A harder level digs on from where the easier one stopped, on the same
// grid: never more givens. (A grid dropped for another breaks the link: only
// puzzles of their seed's first grid are compared.)
TEST(GeneratedLevels, AHarderLevelHasNoMoreGivens) {
  int compared = 0;
  for (std::uint64_t seed : {3}) {
    int previous = kCellCount;
    for (Level level : {Level::Facile, Level::Moyen, Level::Difficile, Level::Expert, Level::Extreme}) {
      GenerateOptions options;
      options.level = level;
      options.seed = seed;
      options.reduceRounds = 20;
      const Puzzle p = *Generate(options);
      if (p.fullGrids == 1) {
        EXPECT_LE(p.rating.givens, previous) << LevelName(level) << ", seed " << seed;
        previous = p.rating.givens;
        ++compared;
      }
    }
  }
  EXPECT_GE(compared, 4);
}

TEST(GeneratedFacile, IsFilledToItsSolutionByTheSolutionRun) {
  for (std::uint64_t seed : {1, 2, 3}) {
    const Puzzle p = Make(Level::Facile, seed);
    EXPECT_EQ(AfterSolutionRun(p.givens), p.solution) << "seed " << seed;
  }
}

TEST(GeneratedHarder, IsNotFilledByTheSolutionRun) {
  for (Level level : {Level::Moyen, Level::Difficile, Level::Expert, Level::Extreme}) {
    const Puzzle p = Make(level, 1);
    EXPECT_LT(testing::Givens(AfterSolutionRun(p.givens)), kCellCount) << LevelName(level);
  }
}

// Every given is tried. Up to "expert", without it the techniques up to
// the level's step (the rating's own deductions) no longer fill the grid: it
// has several solutions or needs a harder technique, never an easier one
// (fewer givens never make a grid easier). The whole rating, search
// included, confirms it on a sample of the givens.
class MinimalPuzzle : public ::testing::TestWithParam<LevelSeed> {};

TEST_P(MinimalPuzzle, NoGivenCanGoWithoutLosingUniquenessOrLevel) {
  const Level level = GetParam().level;
  const Puzzle p = Make(level, GetParam().seed, true);
  ASSERT_EQ(Rate(p.givens).level, level);
  EXPECT_GE(p.rating.pace.start, StartPlacementsWanted(level));
  Cells without = p.givens;
  int tried = 0;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (without[cell] == '\0') continue;
    without[cell] = '\0';
    EXPECT_FALSE(Deduce(without, static_cast<int>(level)).board.Solved()) << "the given of cell " << cell + 1 << " can go";
    if (tried % 150 == 0) {
      const Rating rating = Rate(without);
      EXPECT_NE(rating.verdict, Verdict::Undecided);
      EXPECT_FALSE(rating.verdict == Verdict::One && rating.level <= level) << "cell " << cell + 1;
    }
    without[cell] = p.givens[cell];
    ++tried;
  }
  EXPECT_EQ(tried, p.rating.givens);
  EXPECT_FALSE(HasRemovableGiven(p.givens, level));
}

INSTANTIATE_TEST_SUITE_P(Levels, MinimalPuzzle,
                         ::testing::Values(LevelSeed{Level::Facile, 1}, LevelSeed{Level::Moyen, 1},
                                           LevelSeed{Level::Difficile, 1}, LevelSeed{Level::Expert, 1}),
                         Name);

// "extrême" with --minimal: without any one given the grid has several
// solutions (the techniques are stuck with all the givens, so without one
// they are too), checked by the complete solver on every 20th given. The
// generator's search for each given makes this the slow test of the set, run
// on its own.
// Also the same puzzle on one thread as on several: the removals tried side
// by side must not change it.
TEST(SlowMinimalExtreme, EveryGivenIsNeededForTheOneSolution) {
  const Puzzle p = Make(Level::Extreme, 2, true, 3);
  ASSERT_EQ(Rate(p.givens).level, Level::Extreme);
  EXPECT_EQ(Make(Level::Extreme, 2, true, 1).givens, p.givens) << "one thread made another puzzle";
  Cells without = p.givens;
  int tried = 0;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (without[cell] == '\0' || tried++ % 20 != 0) continue;
    without[cell] = '\0';
    EXPECT_EQ(search::CountSolutions(without).verdict, search::Verdict::Several) << "cell " << cell + 1;
    without[cell] = p.givens[cell];
  }
}

// ---- Symmetric patterns -------------------------------------------------

TEST(SymmetricCell, PairsEveryCellWithAnotherOfItsImage) {
  EXPECT_EQ(SymmetricCell(Symmetry::None, 5), -1);
  EXPECT_EQ(SymmetricCell(Symmetry::Rotation, 0), kCellCount - 1);
  EXPECT_EQ(SymmetricCell(Symmetry::Rotation, 37), kCellCount - 38);  // (1, 1) and (34, 34)
  EXPECT_EQ(SymmetricCell(Symmetry::Mirror, 0), 35);
  EXPECT_EQ(SymmetricCell(Symmetry::Mirror, 36 * 7 + 2), 36 * 7 + 33);
  for (Symmetry symmetry : {Symmetry::Rotation, Symmetry::Mirror}) {
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int partner = SymmetricCell(symmetry, cell);
      ASSERT_NE(partner, cell);
      ASSERT_EQ(SymmetricCell(symmetry, partner), cell);
    }
  }
  EXPECT_EQ(ParseSymmetry("rotation"), Symmetry::Rotation);
  EXPECT_EQ(ParseSymmetry("mirror"), Symmetry::Mirror);
  EXPECT_EQ(ParseSymmetry("none"), Symmetry::None);
  EXPECT_FALSE(ParseSymmetry("Rotation").has_value());
}

struct SymmetricCase {
  Symmetry symmetry;
  Level level;
  bool minimal;
};

// The givens come in pairs of the pattern asked; the puzzle keeps one
// solution and its level, and with --minimal no pair can go.
TEST(GeneratedSymmetric, KeepsItsPatternItsLevelAndItsOneSolution) {
  for (const SymmetricCase& c : {SymmetricCase{Symmetry::Rotation, Level::Facile, false},
                                 SymmetricCase{Symmetry::Mirror, Level::Difficile, false},
                                 SymmetricCase{Symmetry::Mirror, Level::Moyen, true}}) {
    SCOPED_TRACE(std::string(LevelName(c.level)) + (c.symmetry == Symmetry::Mirror ? " mirror" : " rotation"));
    GenerateOptions options;
    options.level = c.level;
    options.seed = 7;
    options.symmetry = c.symmetry;
    options.minimal = c.minimal;
    options.reduceRounds = 5;
    const Puzzle p = *Generate(options);
    for (int cell = 0; cell < kCellCount; ++cell) {
      ASSERT_EQ(p.givens[cell] == '\0', p.givens[SymmetricCell(c.symmetry, cell)] == '\0') << "cell " << cell + 1;
    }
    const Rating rating = Rate(p.givens);
    EXPECT_EQ(rating.verdict, Verdict::One);
    EXPECT_EQ(rating.level, c.level);
    EXPECT_EQ(search::CountSolutions(p.givens).verdict, search::Verdict::One);
    EXPECT_EQ(SpreadOf(p.givens).symbolsWithout, 0);
    if (!c.minimal) {
      EXPECT_TRUE(EveryUnitHasAGiven(p.givens));
      continue;
    }
    Cells without = p.givens;
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int partner = SymmetricCell(c.symmetry, cell);
      if (without[cell] == '\0' || partner < cell) continue;
      without[cell] = without[partner] = '\0';
      EXPECT_FALSE(Deduce(without, static_cast<int>(c.level)).board.Solved()) << "the pair of cell " << cell + 1 << " can go";
      without[cell] = p.givens[cell];
      without[partner] = p.givens[partner];
    }
  }
}

// The level's own rounds of Reduce, which put givens back with a loose
// balance of the symbols (the rarest of a few drawn): after all of them the
// symbols stay even, every unit keeps a given, the pattern asked holds, and
// the complete solver finds one solution only, the generator's.
TEST(GeneratedAfterItsRounds, SymbolsStayEvenAndTheSolutionOne) {
  for (const SymmetricCase& c : {SymmetricCase{Symmetry::None, Level::Facile, false},
                                 SymmetricCase{Symmetry::Rotation, Level::Moyen, false},
                                 SymmetricCase{Symmetry::Mirror, Level::Facile, false}}) {
    SCOPED_TRACE(std::string(LevelName(c.level)) + " " + SymmetryName(c.symmetry));
    GenerateOptions options;
    options.level = c.level;
    options.seed = 11 + static_cast<std::uint64_t>(c.symmetry);
    options.symmetry = c.symmetry;
    const Puzzle p = *Generate(options);
    const GivenSpread spread = SpreadOf(p.givens);
    EXPECT_EQ(spread.symbolsWithout, 0);
    EXPECT_LE(spread.symbolDeviation, 4.0);
    EXPECT_GE(spread.symbols.min * 2, spread.symbols.max) << spread.symbols.min << " to " << spread.symbols.max;
    EXPECT_TRUE(EveryUnitHasAGiven(p.givens));
    for (int cell = 0; cell < kCellCount && c.symmetry != Symmetry::None; ++cell) {
      ASSERT_EQ(p.givens[cell] == '\0', p.givens[SymmetricCell(c.symmetry, cell)] == '\0') << "cell " << cell + 1;
    }
    const search::Outcome outcome = search::CountSolutions(p.givens);
    EXPECT_EQ(outcome.verdict, search::Verdict::One);
    EXPECT_EQ(outcome.solution, p.solution);
    const Rating rating = Rate(p.givens);
    EXPECT_EQ(rating.verdict, Verdict::One);
    EXPECT_EQ(rating.level, c.level);
    EXPECT_GE(rating.pace.start, StartPlacementsWanted(c.level));
  }
}

// What a level wants at the start, and more when asked: seed 1's "facile"
// puzzle offers 30 placements at its start; asked for 32, the generator
// shakes it until a puzzle of the same level offers them, the same one on
// every run.
TEST(GeneratedStart, OffersThePlacementsWantedAtItsStart) {
  EXPECT_EQ(StartPlacementsWanted(Level::Facile), 5);
  EXPECT_EQ(StartPlacementsWanted(Level::Moyen), 5);
  for (Level level : {Level::Difficile, Level::Expert, Level::Extreme}) EXPECT_EQ(StartPlacementsWanted(level), 1);
  GenerateOptions options;
  options.level = Level::Facile;
  options.seed = 1;
  options.reduceRounds = 2;
  const Puzzle plain = *Generate(options);
  options.startPlacements = plain.rating.pace.start + 2;
  const Puzzle p = *Generate(options);
  EXPECT_GE(p.rating.pace.start, options.startPlacements);
  EXPECT_EQ(PaceOf(p.givens).start, p.rating.pace.start);
  EXPECT_EQ(p.fullGrids, 1) << "the same grid, shaken";
  EXPECT_EQ(p.solution, plain.solution);
  const Rating rating = Rate(p.givens);
  EXPECT_EQ(rating.verdict, Verdict::One);
  EXPECT_EQ(rating.level, Level::Facile);
  EXPECT_EQ(Generate(options)->givens, p.givens);
}

TEST(Generate, ReportsItsProgressAndStopsWhenAsked) {
  std::atomic<bool> stop{false};
  std::vector<GenerateProgress> seen;
  GenerateOptions options;
  options.seed = 5;
  options.stop = &stop;
  options.progress = [&](const GenerateProgress& p) {
    seen.push_back(p);
    if (p.phase == GenerateProgress::Phase::Digging && p.givens < 1000) stop = true;
  };
  EXPECT_FALSE(Generate(options).has_value());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().phase, GenerateProgress::Phase::FullGrid);
  EXPECT_EQ(seen.back().phase, GenerateProgress::Phase::Digging);
  EXPECT_EQ(seen.back().givens, 999);
}

}  // namespace
}  // namespace mosalix::puzzle
