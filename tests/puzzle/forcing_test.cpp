// The forcing chains of step 5: against a plain version (assume, propagate
// naively, compare), every chain replayed fact by fact from the candidates
// it starts from, as a person checks it on the grid, every step checked
// against the solution, and "extrême" puzzles explained to the end without
// a Search step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "forcing.h"
#include "hint.h"
#include "puzzle_grids.h"
#include "rating.h"

namespace mosalix::puzzle {
namespace {

using testing::Generated;
using testing::LoadGrid;

int SymbolOf(char ch) { return SymbolIndex(ch) - 1; }

// A plain propagation: every cell and every unit scanned again after each
// round of placements.
struct Naive {
  std::array<Mask, kCellCount> cand{};
  std::array<int, kCellCount> value{};

  explicit Naive(const Board& board) {
    for (int cell = 0; cell < kCellCount; ++cell) {
      cand[cell] = board.Candidates(cell);
      value[cell] = board.Value(cell);
    }
  }
  Mask Possible(int cell) const { return value[cell] >= 0 ? Bit(value[cell]) : cand[cell]; }
  void Place(int cell, int s) {
    value[cell] = s;
    cand[cell] = 0;
    for (const int peer : CellPeers(cell)) cand[peer] &= ~Bit(s);
  }
  // False at a contradiction.
  bool Propagate(bool locked) {
    for (;;) {
      bool changed = false;
      for (int u = 0; u < kUnitCount; ++u) {
        // The symbols with one place, with none.
        Mask once = 0, twice = 0;
        for (const int cell : UnitCells(u)) {
          twice |= once & Possible(cell);
          once |= Possible(cell);
        }
        if (once != kFullMask) return false;
        for (const int cell : UnitCells(u)) {
          const Mask single = cand[cell] & ~twice;
          if (value[cell] >= 0 || single == 0) continue;
          if (!SingleBit(single)) return false;
          Place(cell, LowestBit(single));
          changed = true;
        }
      }
      for (int cell = 0; cell < kCellCount; ++cell) {
        if (value[cell] >= 0) continue;
        if (cand[cell] == 0) return false;
        if (SingleBit(cand[cell])) {
          Place(cell, LowestBit(cand[cell]));
          changed = true;
        }
      }
      if (!changed && locked) changed = Locked();
      if (!changed) return true;
    }
  }
  // Locked candidates: a box's places of a symbol on one line strike it from
  // the rest of the line; a line's places in one box, from the rest of the box.
  bool Locked() {
    bool changed = false;
    auto strike = [&](int cell, int s) {
      if (value[cell] < 0 && HasBit(cand[cell], s)) {
        cand[cell] &= ~Bit(s);
        changed = true;
      }
    };
    for (int box = 0; box < kSide; ++box) {
      for (int s = 0; s < kSymbolCount; ++s) {
        std::set<int> rows, columns;
        for (const int cell : UnitCells(UnitOf(UnitKind::Box, box))) {
          if (value[cell] < 0 && HasBit(cand[cell], s)) {
            rows.insert(CellRow(cell));
            columns.insert(CellColumn(cell));
          }
        }
        for (int i = 0; i < kSide; ++i) {
          if (rows.size() == 1 && CellBox(CellAt(*rows.begin(), i)) != box) strike(CellAt(*rows.begin(), i), s);
          if (columns.size() == 1 && CellBox(CellAt(i, *columns.begin())) != box) strike(CellAt(i, *columns.begin()), s);
        }
      }
    }
    for (const UnitKind kind : {UnitKind::Row, UnitKind::Column}) {
      for (int line = 0; line < kSide; ++line) {
        for (int s = 0; s < kSymbolCount; ++s) {
          std::set<int> boxes;
          for (const int cell : UnitCells(UnitOf(kind, line))) {
            if (value[cell] < 0 && HasBit(cand[cell], s)) boxes.insert(CellBox(cell));
          }
          if (boxes.size() != 1) continue;
          for (const int cell : UnitCells(UnitOf(UnitKind::Box, *boxes.begin()))) {
            if ((kind == UnitKind::Row ? CellRow(cell) : CellColumn(cell)) != line) strike(cell, s);
          }
        }
      }
    }
    return changed;
  }
};

// The board where steps 1 to 4 first stall on `grid`.
std::unique_ptr<Board> Stall(const Cells& grid) {
  auto board = std::make_unique<Board>();
  board->Load(grid);
  Step step;
  Counts counts{};
  while (TakeStep(*board, step, counts)) {
  }
  return board;
}

void ExpectSound(const Step& step, const Cells& solution) {
  ASSERT_TRUE(step.Places() || step.Strikes()) << step.sentence;
  for (const StepCell& c : step.cells) {
    const int s = SymbolOf(solution[static_cast<std::size_t>(c.cell)]);
    if (c.placed >= 0) {
      EXPECT_EQ(c.placed, s) << "wrong placement in " << CellLabel(c.cell) << ": " << step.sentence;
    }
    EXPECT_FALSE(c.struck & Bit(s)) << "the solution struck from " << CellLabel(c.cell) << ": " << step.sentence;
  }
}

// Replays the facts of one branch of `chain` from node i (past its
// assumption) on `state`: every fact must follow from the assumption and the
// facts before it alone, and the branch must end at its contradiction or
// result. A nested strike is replayed by its own chain, on a copy of the
// state, to its contradiction. `i` is left past the branch.
void ReplayBranch(Naive& state, const Step& step, const std::vector<ChainNode>& chain, std::size_t& i) {
  for (; i < chain.size() && chain[i].role != ChainRole::Assumption; ++i) {
    const ChainNode& n = chain[i];
    switch (n.role) {
      case ChainRole::Placed: {
        ASSERT_LT(state.value[n.cell], 0) << CellLabel(n.cell) << " in " << step.sentence;
        bool hidden = n.unit >= 0;
        if (hidden) {
          for (const int cell : UnitCells(n.unit)) {
            if (cell != n.cell && HasBit(state.Possible(cell), n.symbol)) hidden = false;
          }
        }
        EXPECT_TRUE(hidden || state.cand[n.cell] == Bit(n.symbol)) << CellLabel(n.cell) << " in " << step.sentence;
        state.Place(n.cell, n.symbol);
        break;
      }
      case ChainRole::Struck: {
        // The places of the symbol in the locked unit all see the cell, which lies outside it.
        bool seen = true;
        for (const int cell : UnitCells(n.unit)) {
          if (HasBit(state.Possible(cell), n.symbol)) seen = seen && cell != n.cell && ShareUnit(cell, n.cell);
        }
        EXPECT_TRUE(seen) << CellLabel(n.cell) << " in " << step.sentence;
        state.cand[n.cell] &= ~Bit(n.symbol);
        break;
      }
      case ChainRole::Nested: {
        EXPECT_EQ(step.technique, Technique::DynamicChain);
        ASSERT_GE(n.inner, 0);
        ASSERT_LT(n.inner, static_cast<int>(step.nested.size()));
        const std::vector<ChainNode>& inner = step.nested[static_cast<std::size_t>(n.inner)];
        ASSERT_EQ(inner.front().role, ChainRole::Assumption);
        EXPECT_EQ(inner.front().cell, n.cell);
        EXPECT_EQ(inner.front().symbol, n.symbol);
        Naive assumed = state;
        ASSERT_TRUE(HasBit(assumed.cand[n.cell], n.symbol)) << step.sentence;
        assumed.Place(n.cell, n.symbol);
        std::size_t j = 1;
        ReplayBranch(assumed, step, inner, j);
        EXPECT_EQ(j, inner.size());
        EXPECT_EQ(inner.back().role, ChainRole::Contradiction);
        state.cand[n.cell] &= ~Bit(n.symbol);
        break;
      }
      case ChainRole::Contradiction:
        if (n.symbol < 0) {
          EXPECT_EQ(state.value[n.cell], -1);
          EXPECT_EQ(state.cand[n.cell], 0u) << step.sentence;
        } else {
          for (const int cell : UnitCells(n.unit)) EXPECT_FALSE(HasBit(state.Possible(cell), n.symbol)) << step.sentence;
        }
        break;
      case ChainRole::Result:
        if (step.Find(n.cell)->placed >= 0) {
          EXPECT_EQ(state.Possible(n.cell), Bit(n.symbol)) << step.sentence;
        } else {
          EXPECT_FALSE(HasBit(state.Possible(n.cell), n.symbol)) << step.sentence;
        }
        break;
      case ChainRole::Assumption:
      case ChainRole::Link: ADD_FAILURE() << step.sentence;
    }
  }
}

// Replays the chain of a forcing step on the candidates of `board`, each
// branch from its assumption.
void ExpectReplays(const Board& board, const Step& step) {
  const std::vector<ChainNode>& chain = step.chain;
  ASSERT_FALSE(chain.empty());
  std::size_t i = 0;
  while (i < chain.size() && chain[i].role == ChainRole::Assumption) {
    Naive state(board);
    ASSERT_TRUE(HasBit(state.cand[chain[i].cell], chain[i].symbol)) << step.sentence;
    state.Place(chain[i].cell, chain[i].symbol);
    ++i;
    ReplayBranch(state, step, chain, i);
  }
  EXPECT_EQ(i, chain.size());
  EXPECT_TRUE(chain.back().role == ChainRole::Contradiction || chain.back().role == ChainRole::Result) << step.sentence;
}

// At the first stall of steps 1 to 4, the forcing chains by singles, then
// with locked candidates, against the plain propagation of every candidate.
TEST(ForcingChain, AgreesWithAPlainPropagationOfEveryCandidate) {
  const Cells grid = LoadGrid("extreme-1.sdk"), solution = LoadGrid("extreme-1.solution.sdk");
  const auto board = Stall(grid);
  ASSERT_GT(board->EmptyCells(), 0);
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "singles and locked candidates" : "singles");
    std::set<std::pair<int, int>> contradicting;
    std::map<std::pair<int, int>, Naive> outcome;
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (board->Value(cell) >= 0) continue;
      for (const int s : SetBits(board->Candidates(cell))) {
        Naive state(*board);
        state.Place(cell, s);
        if (!state.Propagate(locked)) contradicting.emplace(cell, s);
        else outcome.emplace(std::pair{cell, s}, state);
      }
    }
    const std::optional<Step> step = FindForcingChain(*board, locked);
    ASSERT_TRUE(step.has_value());
    ExpectSound(*step, solution);
    ExpectReplays(*board, *step);
    if (!contradicting.empty()) {
      ASSERT_EQ(step->technique, locked ? Technique::ContradictionChainLocked : Technique::ContradictionChain) << step->sentence;
      EXPECT_TRUE(contradicting.count({step->chain.front().cell, step->chain.front().symbol})) << step->sentence;
      // No candidate of the solution leads to a contradiction.
      for (const auto& [cell, s] : contradicting) EXPECT_NE(SymbolOf(solution[static_cast<std::size_t>(cell)]), s);
    } else {
      ASSERT_EQ(step->technique, locked ? Technique::VerityChainLocked : Technique::VerityChain) << step->sentence;
      // Every branch gives the result by the plain propagation too.
      const ChainNode& result = step->chain.back();
      for (const ChainNode& n : step->chain) {
        if (n.role != ChainRole::Assumption) continue;
        const Naive& state = outcome.at({n.cell, n.symbol});
        if (step->Places()) EXPECT_EQ(state.Possible(result.cell), Bit(result.symbol));
        else EXPECT_FALSE(HasBit(state.Possible(result.cell), result.symbol));
      }
    }
  }
}

// The same step whatever the number of threads.
TEST(ForcingChain, SameStepOnEveryNumberOfThreads) {
  const auto board = Stall(LoadGrid("extreme-1.sdk"));
  for (const bool locked : {false, true}) {
    ForcingOptions one, three;
    one.threads = 1;
    three.threads = 3;
    std::optional<Step> a = FindForcingChain(*board, locked, one), b = FindForcingChain(*board, locked, three);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Describe(*a), Describe(*b));
  }
  ForcingOptions one, three;
  one.threads = 1;
  three.threads = 3;
  std::optional<Step> a = FindDynamicChain(*board, one), b = FindDynamicChain(*board, three);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Describe(*a), Describe(*b));
}

// The dynamic chain where the others are kept out: sound, told with its depth.
TEST(ForcingChain, DynamicChainAtTheStall) {
  const Cells solution = LoadGrid("extreme-1.solution.sdk");
  const auto board = Stall(LoadGrid("extreme-1.sdk"));
  std::optional<Step> step = FindDynamicChain(*board);
  ASSERT_TRUE(step.has_value());
  EXPECT_EQ(step->technique, Technique::DynamicChain);
  EXPECT_GE(step->depth, 1);
  ExpectSound(*step, solution);
  ExpectReplays(*board, *step);
  EXPECT_EQ(Describe(*step).rfind("Chaîne dynamique (profondeur " + std::to_string(step->depth) + ") : si ", 0), 0u)
      << step->sentence;
  // Each nested chain named is told once, after the sentence, numbered from 1.
  const std::string& text = step->sentence;
  const std::size_t end = text.find(". Donc ");
  ASSERT_NE(end, std::string::npos) << text;
  int told = 0;
  while (text.find(" Chaîne imbriquée n° " + std::to_string(told + 1) + " : si ") != std::string::npos) ++told;
  EXPECT_GT(told, 0) << text;
  EXPECT_LE(told, static_cast<int>(step->nested.size()));
  for (int k = 1; k <= told; ++k) {
    const std::string head = " Chaîne imbriquée n° " + std::to_string(k) + " : ";
    EXPECT_EQ(text.find(head), text.rfind(head)) << k;
    EXPECT_GT(text.find(head), end) << k;
    EXPECT_NE(text.find("(chaîne imbriquée n° " + std::to_string(k) + ")"), std::string::npos) << k;
  }
  EXPECT_EQ(text.find("(chaîne imbriquée n° " + std::to_string(told + 1) + ")"), std::string::npos);
}

// A dynamic chain names each nested strike by the number of its chain and
// tells the nested chains once each after the sentence, in the order they
// are first named; two copies of one chain (one strike named from two
// places) share a number, and a strike without a chain says so.
TEST(ForcingChain, NestedChainsToldOnceByNumber) {
  Step step;
  step.technique = Technique::DynamicChain;
  step.depth = 2;
  const auto node = [](int cell, int symbol, ChainRole role, int inner = -1) {
    ChainNode n{cell, symbol, -1, false, role, 0};
    n.inner = inner;
    return n;
  };
  const std::vector<ChainNode> deepest{node(5, 6, ChainRole::Assumption), node(6, 7, ChainRole::Placed),
                                       node(7, -1, ChainRole::Contradiction)};
  step.nested = {deepest,
                 {node(2, 3, ChainRole::Assumption), node(5, 6, ChainRole::Nested, 0), node(8, -1, ChainRole::Contradiction)},
                 deepest,
                 {node(38, 4, ChainRole::Assumption), node(5, 6, ChainRole::Nested, 2), node(9, -1, ChainRole::Contradiction)}};
  step.chain = {node(0, 1, ChainRole::Assumption), node(1, 2, ChainRole::Placed), node(2, 3, ChainRole::Nested, 1),
                node(38, 4, ChainRole::Nested, 3), node(39, 5, ChainRole::Nested), node(3, -1, ChainRole::Contradiction)};
  EXPECT_EQ(Describe(step),
            "Chaîne dynamique (profondeur 2) : si L1C1 = 1 : L1C2 = 2, L1C3 ≠ 3 (chaîne imbriquée n° 1), "
            "L2C3 ≠ 4 (chaîne imbriquée n° 2) et L2C4 ≠ 5 (par l'absurde) ; alors L1C4 n'a plus de candidat. "
            "Donc 1 est retiré de L1C1. "
            "Chaîne imbriquée n° 1 : si L1C3 = 3 : L1C6 ≠ 6 (chaîne imbriquée n° 3) ; alors L1C9 n'a plus de candidat. "
            "Chaîne imbriquée n° 2 : si L2C3 = 4 : L1C6 ≠ 6 (chaîne imbriquée n° 3) ; alors L1C10 n'a plus de candidat. "
            "Chaîne imbriquée n° 3 : si L1C6 = 6 : L1C7 = 7 ; alors L1C8 n'a plus de candidat.");
}

// A stop flag already set: nothing found, nothing changed.
TEST(ForcingChain, StopsWhenAsked) {
  const auto board = Stall(LoadGrid("extreme-1.sdk"));
  std::atomic<bool> stop{true};
  ForcingOptions options;
  options.stop = &stop;
  EXPECT_FALSE(FindChainStep(*board, options).has_value());
}

// "extrême" puzzles explained to the end: every step sound, every chain
// replayed, no Search step, the grid reached the solution.
TEST(ForcingChain, ExtremePuzzlesExplainedToTheEnd) {
  struct Case {
    std::string name;
    Cells grid;
  };
  std::vector<Case> cases{{"extreme-1", LoadGrid("extreme-1.sdk")}};
  for (const std::uint64_t seed : {1u, 2u}) cases.push_back({"seed " + std::to_string(seed), Generated(Level::Extreme, seed)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rating rating = Rate(c.grid);
    ASSERT_EQ(rating.verdict, Verdict::One);
    ASSERT_EQ(rating.level, Level::Extreme);
    ExplainOptions options;
    options.chains = true;
    const Explanation e = Explain(c.grid, options);
    ASSERT_EQ(e.verdict, Verdict::One);
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.reached, rating.solution);
    EXPECT_EQ(e.counts[static_cast<int>(Technique::Search)], 0);
    int chains = 0;
    auto board = std::make_unique<Board>();
    board->Load(c.grid);
    for (const Step& step : e.steps) {
      ASSERT_NE(step.technique, Technique::Search);
      ExpectSound(step, rating.solution);
      if (StepOf(step.technique) == 5) {
        ++chains;
        ExpectReplays(*board, step);
        const std::string& text = step.sentence;
        EXPECT_EQ(text.rfind(TechniqueLabel(step.technique), 0), 0u) << text;
        EXPECT_NE(text.find(". Donc "), std::string::npos) << text;
      }
      board->Perform(step);
    }
    EXPECT_GT(chains, 0);
    EXPECT_TRUE(board->Solved());
  }
}

// Every technique scores within the band of its level; a forcing chain
// gains 0.1 a fact past the first, 0.9 at most, a dynamic chain 1.0 a level
// of nesting past the first, 12.0 at most.
TEST(Score, BandsOfTheLevels) {
  for (int t = 0; t < kTechniqueCount; ++t) {
    const Technique technique = static_cast<Technique>(t);
    EXPECT_EQ(static_cast<int>(LevelOfScore(TechniqueScore(technique))), StepOf(technique)) << TechniqueKey(technique);
  }
  Step step;
  step.technique = Technique::ContradictionChain;
  step.chain.push_back({0, 0, -1, false, ChainRole::Assumption, 0});
  for (int facts = 1; facts <= 15; ++facts) {
    step.chain.push_back({facts, 1, -1, false, ChainRole::Placed, 0});
    EXPECT_DOUBLE_EQ(StepScore(step), 6.0 + std::min(0.9, 0.1 * (facts - 1))) << facts;
    EXPECT_EQ(LevelOfScore(StepScore(step)), Level::Extreme);
  }
  step.technique = Technique::DynamicChain;
  step.depth = 2;
  EXPECT_DOUBLE_EQ(StepScore(step), 11.9);
  step.depth = 3;
  EXPECT_DOUBLE_EQ(StepScore(step), 12.0);
  EXPECT_EQ(ScoreText(6.86), "6,9");
  EXPECT_EQ(ScoreText(10.0), "10,0");
  EXPECT_EQ(ScoreLabel(12.0), "note 12,0 sur 12");
  Counts counts{};
  counts[static_cast<int>(Technique::HiddenSingle)] = 3;
  counts[static_cast<int>(Technique::NakedPair)] = 1;
  EXPECT_DOUBLE_EQ(CountsScore(counts), 3.0);
}

// At a stall, the hint with chains is a chain, without it the Search step.
TEST(ForcingChain, HintAtAStall) {
  const Cells givens = LoadGrid("extreme-1.sdk"), solution = LoadGrid("extreme-1.solution.sdk");
  ExplainOptions noChains;
  noChains.chains = false;
  const Explanation e = Explain(givens, noChains);
  ASSERT_GT(e.left, 0);
  Position position;
  position.givens = position.cells = givens;
  for (const Step& step : e.steps) ApplyStep(step, position);
  HintOptions options;
  options.solution = &solution;
  options.chains = false;
  EXPECT_EQ(NextHint(position, options).step.technique, Technique::Search);
  options.chains = true;
  const Hint hint = NextHint(position, options);
  ASSERT_EQ(hint.kind, HintKind::Step);
  EXPECT_EQ(StepOf(hint.step.technique), 5);
  EXPECT_NE(hint.step.technique, Technique::Search);
  EXPECT_EQ(hint.sentence, hint.step.sentence);
  ExpectSound(hint.step, solution);
}

}  // namespace
}  // namespace mosalix::puzzle
