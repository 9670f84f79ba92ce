#include "generator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "random.h"
#include "spread.h"
#include "symbols.h"

namespace mosalix::puzzle {
namespace {

// The full grid: a checkpoint of the board every kCheckpointEvery choices;
// a dead end goes back to the last checkpoint, and a checkpoint that led to
// kCheckpointTries dead ends is dropped for the one before it.
constexpr int kCheckpointEvery = 16;
constexpr int kCheckpointTries = 4;

// Rounds of putting back kPutBack givens (kMinimalPutBack with --minimal)
// and taking away what the singles let go (Reduce): by level, and for every
// level with --minimal. Facile and "extrême" spend what their time allows
// (the puzzle of "extrême" is dug on from this); --minimal's rounds of three
// givens are cheaper than those of five and go as far for the same time.
// The other rounds of Shake (ReachLevel, StartsWell) put back kPutBack: with
// three, ReachLevel found a removal that needs the level less often, and
// "expert --minimal" dropped 8 grids in 20 for a new one.
constexpr int kPutBack = 5;
constexpr int kMinimalPutBack = 3;
constexpr int kReduceRounds[] = {0, 300, 300, 300, 300, 1000};
constexpr int kMinimalReduceRounds = 8000;
// Rounds of Shake by a level's own techniques when the dig left a puzzle that
// the easier ones fill (ReachLevel), before the grid is given up.
constexpr int kLevelRounds = 40;
// Rounds of Shake by the level's techniques for a puzzle whose start offers
// too few placements, before the grid is given up.
constexpr int kStartRounds = 40;
// The givens looked at for each choice of the next one to take away (the
// one of the most common symbols goes first) or to put back (the rarest
// first): more keeps the symbols more even.
constexpr std::size_t kBalanceSample = 6;
// The same for the givens that Reduce puts back, the rarest of a few first:
// fewer than for the dig. The symbols stay even (a deviation of about 1.7
// instead of 1.4), and the puzzles keep fewer givens: a given of a rare
// symbol put back lets fewer others go than one drawn more freely.
constexpr std::size_t kPutBackSample = 3;

// "extrême": the budget of the searches that try a removal, in conflicts (the
// hard ones are left for another given: a removal that keeps one solution is
// proved in a few hundred conflicts as a rule, one that does not shows a
// second solution in 300-500, a few in thousands); the givens tried to reach
// the level (a puzzle dug by steps 1 to 4 keeps only one or two givens in a
// hundred that the complete solver lets go);
// the budgets, in turn, of the removals tried by --minimal (the first for
// every given, the larger one for those it could not decide: a search cut
// short is started again from nothing, so a first budget too small only
// wastes its conflicts); the budget of the final proof (none).
constexpr std::uint64_t kReachBudget = 3000;
constexpr std::size_t kExtremeAttempts = 240;
constexpr std::size_t kExtraAttempts = 40;  // once one went
constexpr int kExtremeRetries = 2;           // the grid shaken, when none went, before a new one
constexpr std::uint64_t kMinimalBudgets[] = {200000, 2000000};
// The removals tried side by side for "extrême" (a fixed number: the puzzle
// must not depend on the processor).
constexpr std::size_t kRemovalBatch = 16;
constexpr std::uint64_t kProofBudget = 0;

// One of the set bits of m, drawn at random.
int PickBit(Random& rng, Mask m) {
  int k = static_cast<int>(rng.Below(static_cast<std::uint64_t>(BitCount(m))));
  for (; k > 0; --k) m = WithoutLowest(m);
  return LowestBit(m);
}

using SymbolCounts = std::array<int, kSymbolCount>;

int CountGivens(const Cells& cells) {
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](char ch) { return ch != '\0'; }));
}

// Givens per row, column and box.
class UnitGivens {
 public:
  explicit UnitGivens(const Cells& puzzle) {
    count_.fill(0);
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (puzzle[cell] != '\0') Add(cell, 1);
    }
  }
  bool LastOfAUnit(int cell) const {
    for (const int u : CellUnits(cell)) {
      if (count_[u] <= 1) return true;
    }
    return false;
  }
  // Whether taking the givens of `cell` and `partner` (-1 for none) would
  // leave a unit without any.
  bool LastOfAUnit(int cell, int partner) {
    if (partner < 0) return LastOfAUnit(cell);
    Add(partner, -1);
    const bool last = LastOfAUnit(cell) || count_[CellUnits(partner)[0]] < 1 ||
                      count_[CellUnits(partner)[1]] < 1 || count_[CellUnits(partner)[2]] < 1;
    Add(partner, 1);
    return last;
  }
  void Add(int cell, int delta) {
    for (const int u : CellUnits(cell)) count_[u] += delta;
  }

 private:
  std::array<int, kUnitCount> count_;
};

// Tells whether the techniques up to a step still fill a puzzle without one
// of its givens. `base_` holds the puzzle's givens with nothing deduced, so
// that each test starts from a copy of it with one cell emptied.
class Digger {
 public:
  explicit Digger(int maxStep) : maxStep_(maxStep) { base_.KeepSinglesOnly(maxStep == 1); }
  void Reset(const Cells& puzzle) { base_.Load(puzzle); }
  // Whether the techniques fill the grid without the given of `cell` and
  // that of `partner` (-1 for none).
  bool Removable(int cell, int partner = -1) {
    work_ = base_;
    work_.Unplace(cell);
    if (partner >= 0) work_.Unplace(partner);
    Counts counts{};
    // Once the emptied cells are filled again the rest follows: the board
    // then holds every given of the puzzle, which the techniques fill.
    for (int watched : {cell, partner}) {
      if (watched < 0) break;
      work_.Close(maxStep_, false, counts, watched);
      if (work_.Broken() || work_.Value(watched) < 0) return false;
    }
    return true;
  }
  void Take(int cell) { base_.Unplace(cell); }

 private:
  int maxStep_;
  Board base_;
  Board work_;
};

class Maker {
 public:
  explicit Maker(const GenerateOptions& options) : options_(options), rng_(options.seed) {}

  std::optional<Cells> FullGridOnly() {
    if (!FullGrid(solution_)) return std::nullopt;
    return solution_;
  }

  std::optional<Puzzle> Run() {
    Puzzle puzzle;
    for (;;) {
      ++puzzle.fullGrids;
      if (!FullGrid(solution_)) return std::nullopt;
      if (bySymbol_) {
        for (int s = 0; s < kSymbolCount; ++s) rank_[s] = s;
        rng_.Shuffle(rank_, kSymbolCount);
      }
      Cells givens = solution_;
      const bool made = options_.level == Level::Extreme ? MakeExtreme(givens) : MakeHuman(givens);
      if (Stopped()) return std::nullopt;
      if (!made) continue;
      if (!StartsWell(givens)) continue;
      if (Stopped()) return std::nullopt;
      Report(GenerateProgress::Phase::Proving, CountGivens(givens));
      search::Limits limits;
      limits.conflicts = kProofBudget;
      limits.stop = options_.stop;
      const bool scored = options_.maxScore > 0;
      Rating rating = Rate(givens, limits, scored);
      if (Stopped()) return std::nullopt;
      if (rating.verdict != Verdict::One || rating.level != options_.level || rating.solution != solution_) continue;
      if (scored && (rating.score < options_.minScore - 1e-9 || rating.score > options_.maxScore + 1e-9)) continue;
      // The techniques' own proof aside, the complete solver confirms the one solution.
      if (!rating.searched) {
        const search::Outcome outcome = search::CountSolutions(givens, limits);
        if (Stopped()) return std::nullopt;
        if (outcome.verdict != search::Verdict::One || outcome.solution != solution_) continue;
        rating.searched = true;
        rating.searchStats = outcome.stats;
      }
      puzzle.givens = givens;
      puzzle.solution = solution_;
      puzzle.rating = rating;
      return puzzle;
    }
  }

 private:
  bool Stopped() const { return options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed); }
  void Report(GenerateProgress::Phase phase, int givens) const {
    if (options_.progress) options_.progress({phase, givens});
  }

  bool FullGrid(Cells& out) {
    Report(GenerateProgress::Phase::FullGrid, kCellCount);
    std::int16_t order[kCellCount];
    for (int i = 0; i < kCellCount; ++i) order[i] = static_cast<std::int16_t>(i);
    const Cells empty{};
    Counts counts{};
    auto current = std::make_unique<Board>(), child = std::make_unique<Board>();
    current->KeepSinglesOnly(true);  // copied into child and the checkpoints
    struct Checkpoint {
      Board board;
      int deadEnds = 0;
    };
    std::vector<std::unique_ptr<Checkpoint>> checkpoints;
    for (;;) {  // one attempt from the empty grid
      rng_.Shuffle(order, kCellCount);
      current->Load(empty);
      std::size_t used = 0;
      int sinceCheckpoint = 0;
      for (;;) {
        if (Stopped()) return false;
        if (current->Broken()) {
          while (used > 0 && checkpoints[used - 1]->deadEnds >= kCheckpointTries) --used;
          if (used == 0) break;  // start again from the empty grid
          ++checkpoints[used - 1]->deadEnds;
          *current = checkpoints[used - 1]->board;
          sinceCheckpoint = 0;
          continue;
        }
        if (sinceCheckpoint == kCheckpointEvery) {
          if (checkpoints.size() == used) checkpoints.push_back(std::make_unique<Checkpoint>());
          checkpoints[used]->board = *current;
          checkpoints[used]->deadEnds = 0;
          ++used;
          sinceCheckpoint = 0;
        }
        const int cell = current->FewestCandidates(order);
        if (cell < 0) {
          out = current->Texts();
          return true;
        }
        const int s = PickBit(rng_, current->Candidates(cell));
        ++sinceCheckpoint;
        *child = *current;
        child->Place(cell, s);
        child->PlaceSingles(counts);
        if (child->Broken()) {
          current->Remove(cell, s);
          current->PlaceSingles(counts);
        } else {
          std::swap(current, child);
        }
      }
    }
  }

  // The cell paired with `cell` by the symmetry asked (-1 for none): the
  // givens of a pair are taken away and put back together.
  int Partner(int cell) const { return SymmetricCell(options_.symmetry, cell); }
  // The pairs' first cells (every cell without symmetry) among those where
  // `wanted` holds.
  template <typename Wanted>
  std::vector<int> Items(Wanted wanted) const {
    std::vector<int> items;
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int partner = Partner(cell);
      if ((partner < 0 || cell < partner) && wanted(cell)) items.push_back(cell);
    }
    return items;
  }
  std::vector<int> GivenItems(const Cells& puzzle) const {
    return Items([&](int cell) { return puzzle[cell] != '\0'; });
  }

  // How common the symbols of a pair are among the givens.
  int Load(const SymbolCounts& counts, int cell) const {
    const int partner = Partner(cell);
    return counts[SymbolIndex(solution_[cell]) - 1] + (partner >= 0 ? counts[SymbolIndex(solution_[partner]) - 1] : 0);
  }

  // Takes the next of `items` out, drawn at random but for the balance: of
  // the first `balanceSample` of them (kept in a random order), the one whose
  // symbols are the most common (`commonFirst`) or the rarest among the
  // givens.
  // With --minimal, the givens go symbol by symbol instead (BySymbol): the
  // last item is drawn.
  int Draw(std::vector<int>& items, const SymbolCounts& counts, bool commonFirst,
           std::size_t balanceSample = kBalanceSample) {
    if (bySymbol_) {
      const int item = items.back();
      items.pop_back();
      return item;
    }
    const std::size_t sample = std::min(items.size(), balanceSample);
    std::size_t best = 0;
    for (std::size_t i = 1; i < sample; ++i) {
      const int load = Load(counts, items[i]), bestLoad = Load(counts, items[best]);
      if (commonFirst ? load > bestLoad : load < bestLoad) best = i;
    }
    const int item = items[best];
    items[best] = items.back();
    items.pop_back();
    return item;
  }

  // Takes away each given of `items` (pairs with the symmetry) that the
  // techniques up to `maxStep` let go, in a random order where the givens of
  // the most common symbols go first; the last given of a unit only with
  // `emptyUnits`. Returns how many went, or -1 when stopped.
  int Dig(Cells& puzzle, std::vector<int> items, int maxStep, bool emptyUnits) {
    auto digger = std::make_unique<Digger>(maxStep);
    digger->Reset(puzzle);
    UnitGivens units(puzzle);
    SymbolCounts counts = GivensPerSymbol(puzzle);
    rng_.Shuffle(items.data(), items.size());
    BySymbol(items);
    int taken = 0, givens = CountGivens(puzzle);
    while (!items.empty()) {
      if (Stopped()) return -1;
      const int cell = Draw(items, counts, true);
      const int partner = Partner(cell);
      if (puzzle[cell] == '\0' || (!emptyUnits && units.LastOfAUnit(cell, partner))) continue;
      if (!digger->Removable(cell, partner)) continue;
      for (int gone : {cell, partner}) {
        if (gone < 0) break;
        digger->Take(gone);
        --counts[SymbolIndex(puzzle[gone]) - 1];
        puzzle[gone] = '\0';
        units.Add(gone, -1);
        ++taken;
        Report(GenerateProgress::Phase::Digging, --givens);
      }
    }
    return taken;
  }

  // The levels' common ground: the givens the singles let go, then Reduce
  // (`rounds`), then those that the techniques of each next step up to
  // `maxStep` let go. Harder techniques only ever take more away: a puzzle
  // of a harder level has no more givens than the easier one of its grid.
  bool DigUpTo(Cells& puzzle, int maxStep, int rounds) {
    if (Dig(puzzle, GivenItems(puzzle), 1, false) < 0) return false;
    if (!Reduce(puzzle, rounds, 1)) return false;
    for (int step = 2; step <= maxStep; ++step) {
      if (Dig(puzzle, GivenItems(puzzle), step, false) < 0) return false;
    }
    return maxStep < 2 || ReachLevel(puzzle, maxStep);
  }

  // With --minimal, `items` (in a random order) sorted for Draw to take
  // them symbol by symbol, in the order rank_, the symbol drawn first last.
  // Emptying the grid one symbol after another leaves fewer givens than an
  // even order, and grids whose uniqueness the complete solver proves
  // quickly without one of their givens, where those of givens spread evenly
  // can take it minutes: the whole rating of such a grid, as a person may
  // ask it of a minimal puzzle with one given less, stays quick. The price
  // is symbols less even (a deviation of about 3.9 per symbol against 1.7);
  // the rounds of Reduce, putting givens back at random, leave none without
  // a given as a rule.
  void BySymbol(std::vector<int>& items) const {
    if (!bySymbol_) return;
    std::stable_sort(items.begin(), items.end(), [&](int a, int b) {
      return rank_[SymbolIndex(solution_[a]) - 1] > rank_[SymbolIndex(solution_[b]) - 1];
    });
  }

  // Levels up to "expert": dig, then with --minimal end with passes that may
  // empty a unit, until one takes nothing. --minimal digs symbol by symbol,
  // and as the levels do: a harder level digs on from the easier one's
  // puzzle of the same grid, and never keeps more givens.
  bool MakeHuman(Cells& puzzle) {
    const int step = static_cast<int>(options_.level);
    if (!DigUpTo(puzzle, step, ReduceRounds())) return false;
    if (!options_.minimal) return true;
    for (;;) {
      const int taken = Dig(puzzle, GivenItems(puzzle), step, true);
      if (taken < 0) return false;
      if (taken == 0) return true;
    }
  }

  int ReduceRounds() const {
    if (options_.reduceRounds >= 0) return options_.reduceRounds;
    const int level = static_cast<int>(options_.level);
    return options_.minimal ? kMinimalReduceRounds : kReduceRounds[level];
  }

  // Puts back `putBack` givens (pairs) taken at random among the empty
  // cells of `trial`, the rarest symbols of
  // kPutBackSample first (Draw; with --minimal, at random),
  // then digs again by the techniques
  // up to `step` the givens that share a row, a column, a box or their symbol
  // with one put back (those that can have become free to go), and last the
  // ones put back. False when stopped.
  bool Shake(Cells& trial, int step, int putBack = kPutBack) {
    std::vector<int> empty = Items([&](int cell) { return trial[cell] == '\0'; });
    rng_.Shuffle(empty.data(), empty.size());
    const SymbolCounts counts = GivensPerSymbol(trial);
    std::vector<int> back;
    while (back.size() < static_cast<std::size_t>(putBack) && !empty.empty()) {
      back.push_back(Draw(empty, counts, false, kPutBackSample));
    }
    const auto near = [&](int cell) {
      const auto& units = CellUnits(cell);
      for (int item : back) {
        for (int other : {item, Partner(item)}) {
          if (other < 0) break;
          const auto& otherUnits = CellUnits(other);
          if (units[0] == otherUnits[0] || units[1] == otherUnits[1] || units[2] == otherUnits[2] ||
              solution_[cell] == solution_[other]) {
            return true;
          }
        }
      }
      return false;
    };
    const std::vector<int> related = Items([&](int cell) {
      const int partner = Partner(cell);
      return trial[cell] != '\0' && (near(cell) || (partner >= 0 && near(partner)));
    });
    for (int item : back) {
      for (int cell : {item, Partner(item)}) {
        if (cell >= 0) trial[cell] = solution_[cell];
      }
    }
    return Dig(trial, related, step, false) >= 0 && Dig(trial, back, step, false) >= 0;
  }

  // Rounds of Shake by the techniques up to `step`, each result kept when it
  // has no more givens than before.
  bool Reduce(Cells& puzzle, int rounds, int step) {
    for (int round = 0; round < rounds; ++round) {
      Cells trial = puzzle;
      if (!Shake(trial, step, options_.minimal ? kMinimalPutBack : kPutBack)) return false;
      Report(GenerateProgress::Phase::Reducing, CountGivens(puzzle));
      if (CountGivens(trial) <= CountGivens(puzzle)) puzzle = trial;
    }
    return true;
  }

  // When the techniques of the steps before `step` still fill the puzzle (the
  // dig by `step`'s own took nothing they could not), up to kLevelRounds
  // rounds of Shake by `step`'s techniques, until one leaves a puzzle that
  // needs them; the others are kept as Reduce keeps them. Far cheaper than
  // dropping the grid for a new one. False when stopped.
  bool ReachLevel(Cells& puzzle, int step) {
    auto board = std::make_unique<Board>();
    for (int round = 0; round < kLevelRounds && TechniquesFill(*board, puzzle, step - 1); ++round) {
      Cells trial = puzzle;
      if (!Shake(trial, step)) return false;
      Report(GenerateProgress::Phase::Reducing, CountGivens(puzzle));
      if (CountGivens(trial) <= CountGivens(puzzle) || !TechniquesFill(*board, trial, step - 1)) puzzle = trial;
    }
    return true;
  }

  int StartWanted() const {
    return options_.startPlacements >= 0 ? options_.startPlacements : StartPlacementsWanted(options_.level);
  }

  // Whether the puzzle offers StartWanted placements at its start, after
  // rounds of Shake by the level's techniques when it did not (levels up to
  // "expert" without --minimal): of each round's candidate that keeps the
  // level, the one that offers enough is taken; until then a candidate
  // replaces the puzzle when it offers more placements at the start, or as
  // many and more along the solve. False when none did (or stopped).
  bool StartsWell(Cells& puzzle) {
    Pace pace = PaceOf(puzzle);
    if (pace.start >= StartWanted()) return true;
    if (options_.minimal || options_.level == Level::Extreme) return false;
    const int step = static_cast<int>(options_.level);
    auto board = std::make_unique<Board>();
    for (int round = 0; round < kStartRounds; ++round) {
      Cells trial = puzzle;
      if (!Shake(trial, step)) return false;
      Report(GenerateProgress::Phase::Reducing, CountGivens(puzzle));
      if (step > 1 && TechniquesFill(*board, trial, step - 1)) continue;  // an easier level
      const Pace tried = PaceOf(trial);
      if (tried.start > pace.start || (tried.start == pace.start && tried.fewest > pace.fewest)) {
        puzzle = trial;
        pace = tried;
        if (pace.start >= StartWanted()) return true;
      }
    }
    return false;
  }

  // "extrême": dig as for "expert" (with --minimal, as for a minimal
  // "expert"); without --minimal, then take away givens that the search
  // proves the solution unique without; with --minimal, try every given
  // with the search. False when this full grid led nowhere.
  bool MakeExtreme(Cells& puzzle) {
    if (!DigUpTo(puzzle, 4, ReduceRounds())) return false;
    if (options_.minimal) return MinimalExtreme(puzzle);
    // When no given could go, the same grid shaken (five givens put back, the
    // givens near them dug again by steps 1 to 4) before a new one: another
    // full grid has to be dug from the start, and its puzzle often keeps a
    // few more givens than this one.
    for (int retry = 0;; ++retry) {
      if (ReachExtreme(puzzle)) return true;
      if (retry == kExtremeRetries || Stopped() || !Reduce(puzzle, 1, 4)) return false;
    }
  }

  // Tries up to kExtremeAttempts givens (pairs), in a random order, the most
  // common symbols first, and kExtraAttempts more once one went: each goes
  // when the grid keeps one solution without it (RemovalVerdict) and the
  // techniques of steps 1 to 4 are stuck. They always are once the dig is
  // over (they can take no more given away; the check is a guard), and stay
  // stuck as more givens go. The givens are drawn kRemovalBatch at a time and
  // tried side by side on the cores, each against the puzzle as its batch
  // starts, then taken in order; one found removable after another of its
  // batch went is tried again on the puzzle as it is then, so that the puzzle
  // does not depend on the cores (as in MinimalExtreme). False when none went.
  bool ReachExtreme(Cells& puzzle) {
    UnitGivens units(puzzle);
    std::vector<int> items = GivenItems(puzzle);
    rng_.Shuffle(items.data(), items.size());
    SymbolCounts counts = GivensPerSymbol(puzzle);
    auto board = std::make_unique<Board>();
    bool extreme = false;
    std::size_t attempt = 0, left = kExtremeAttempts;
    while (attempt < left && !items.empty()) {
      if (Stopped()) return false;
      Report(GenerateProgress::Phase::Reducing, CountGivens(puzzle));
      // The batch, each given with the number of its attempt.
      std::vector<int> batch;
      std::vector<std::size_t> attempts;
      while (batch.size() < kRemovalBatch && attempt < left && !items.empty()) {
        const int cell = Draw(items, counts, true);
        if (!units.LastOfAUnit(cell, Partner(cell))) {
          batch.push_back(cell);
          attempts.push_back(attempt);
        }
        ++attempt;
      }
      const Cells snapshot = puzzle;
      const std::vector<search::Verdict> verdicts = RemovalVerdicts(snapshot, batch, kReachBudget);
      if (Stopped()) return false;
      for (std::size_t i = 0; i < batch.size() && attempts[i] < left; ++i) {
        const int cell = batch[i], partner = Partner(cell);
        if (units.LastOfAUnit(cell, partner)) continue;
        search::Verdict verdict = verdicts[i];
        if (verdict == search::Verdict::One && puzzle != snapshot) {
          verdict = RemovalVerdict(puzzle, cell, kReachBudget);
          if (Stopped()) return false;
        }
        if (verdict != search::Verdict::One) continue;
        Cells trial = puzzle;
        trial[cell] = '\0';
        if (partner >= 0) trial[partner] = '\0';
        if (!extreme && TechniquesFill(*board, trial, 4)) continue;
        for (int gone : {cell, partner}) {
          if (gone < 0) break;
          --counts[SymbolIndex(puzzle[gone]) - 1];
          units.Add(gone, -1);
        }
        puzzle = trial;
        if (!extreme) left = std::min(left, attempts[i] + 1 + kExtraAttempts);
        extreme = true;
      }
    }
    return extreme;
  }

  static bool TechniquesFill(Board& board, const Cells& givens, int maxStep) {
    Counts counts{};
    board.Load(givens);
    board.Close(maxStep, false, counts);
    return board.Solved();
  }

  // Every given in turn, the last ones of their units in a second pass: it
  // goes when the grid without it has no solution but solution_. Fewer
  // givens never let the techniques finish a grid they could not. Each given
  // is tried once: one whose removal leaves several solutions keeps doing so
  // as others go. A search that reaches its budget is tried again at the end
  // with a larger one; a removal still undecided then, or no removal at all
  // (the grid is not "extrême"), drops the grid.
  //
  // The removals are tried kRemovalBatch givens at a time, side by side on
  // the processor's cores, each against the puzzle as the batch starts, then
  // taken in order: a removal shown to leave several solutions stays so, but
  // one found possible, or undecided, after another given of the batch went
  // is tried again on the puzzle as it is then. The batches do not depend on
  // the number of cores, so neither does the puzzle.
  bool MinimalExtreme(Cells& puzzle) {
    // The givens (pairs) symbol by symbol.
    std::vector<int> order = GivenItems(puzzle);
    rng_.Shuffle(order.data(), order.size());
    BySymbol(order);
    std::reverse(order.begin(), order.end());
    UnitGivens units(puzzle);
    int givens = CountGivens(puzzle);
    bool extreme = false;
    std::vector<int> undecided;
    // Tries the removals of `cells` in order with `budget`, keeping those
    // that hold; those undecided go to `left`. `eligible` tells whether a
    // given is to be tried at all, on the puzzle as it is when its turn comes.
    const auto tryRemovals = [&](const std::vector<int>& cells, std::uint64_t budget, auto eligible,
                                 std::vector<int>& left) {
      for (std::size_t first = 0; first < cells.size(); first += kRemovalBatch) {
        const std::size_t end = std::min(cells.size(), first + kRemovalBatch);
        const Cells snapshot = puzzle;
        std::vector<int> batch;
        for (std::size_t i = first; i < end; ++i) {
          if (eligible(cells[i])) batch.push_back(cells[i]);
        }
        const std::vector<search::Verdict> verdicts = RemovalVerdicts(snapshot, batch, budget);
        if (Stopped()) return false;
        for (std::size_t i = first; i < end; ++i) {
          const int cell = cells[i];
          if (!eligible(cell)) continue;
          Report(GenerateProgress::Phase::Reducing, givens);
          const auto at = std::find(batch.begin(), batch.end(), cell);
          search::Verdict verdict = search::Verdict::Undecided;
          bool known = false;
          if (at != batch.end()) {
            verdict = verdicts[static_cast<std::size_t>(at - batch.begin())];
            known = verdict == search::Verdict::Several || puzzle == snapshot;
          }
          if (!known) {
            verdict = RemovalVerdict(puzzle, cell, budget);
            if (Stopped()) return false;
          }
          if (verdict == search::Verdict::One) {
            for (int gone : {cell, Partner(cell)}) {
              if (gone < 0) break;
              puzzle[gone] = '\0';
              units.Add(gone, -1);
              --givens;
            }
            extreme = true;
          } else if (verdict == search::Verdict::Undecided) {
            left.push_back(cell);
          }
        }
      }
      return true;
    };
    for (int pass = 0; pass < 2; ++pass) {
      const auto eligible = [&](int cell) {
        return puzzle[cell] != '\0' && units.LastOfAUnit(cell, Partner(cell)) == (pass == 1);
      };
      if (!tryRemovals(order, kMinimalBudgets[0], eligible, undecided)) return false;
    }
    for (std::size_t b = 1; b < std::size(kMinimalBudgets) && !undecided.empty(); ++b) {
      std::vector<int> left;
      if (!tryRemovals(undecided, kMinimalBudgets[b], [&](int cell) { return puzzle[cell] != '\0'; }, left)) {
        return false;
      }
      undecided.swap(left);
    }
    return extreme && undecided.empty() && !Stopped();
  }

  // Whether `cell` can be taken away from `puzzle`: Several when another
  // solution shows (first a swap of two symbols free of givens, which shows
  // one in microseconds for about one given in ten, then the search), One
  // when the search proves there is none, Undecided at the budget or when
  // stopped. Reads only what no one writes meanwhile: it runs on any thread.
  search::Verdict RemovalVerdict(const Cells& puzzle, int cell, std::uint64_t budget) const {
    return puzzle::RemovalVerdict(puzzle, solution_, cell, options_.symmetry, budget, options_.stop);
  }

  std::vector<search::Verdict> RemovalVerdicts(const Cells& puzzle, const std::vector<int>& cells,
                                               std::uint64_t budget) const {
    return puzzle::RemovalVerdicts(puzzle, solution_, cells, options_.symmetry, budget, options_.threads,
                                   options_.stop);
  }

  const GenerateOptions& options_;
  const bool bySymbol_ = options_.minimal;
  Random rng_;
  Cells solution_{};
  int rank_[kSymbolCount];  // with --minimal, the order in which symbols are dug
};

}  // namespace

search::Verdict RemovalVerdict(const Cells& puzzle, const Cells& solution, int cell, Symmetry symmetry,
                               std::uint64_t budget, const std::atomic<bool>* stop) {
  Cells trial = puzzle;
  trial[cell] = '\0';
  const int partner = SymmetricCell(symmetry, cell);
  if (partner >= 0) trial[partner] = '\0';
  if (search::SwapNeighbour(trial, solution)) return search::Verdict::Several;
  search::Limits limits;
  limits.conflicts = budget;
  limits.stop = stop;
  return search::FindOtherSolution(trial, solution, limits, search::OtherSearch::FreshStarts).verdict;
}

std::vector<search::Verdict> RemovalVerdicts(const Cells& puzzle, const Cells& solution, const std::vector<int>& cells,
                                             Symmetry symmetry, std::uint64_t budget, unsigned threads,
                                             const std::atomic<bool>* stop) {
  std::vector<search::Verdict> verdicts(cells.size(), search::Verdict::Undecided);
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> faults(cells.size());
  const auto work = [&] {
    for (std::size_t i = next++; i < cells.size(); i = next++) {
      try {
        verdicts[i] = RemovalVerdict(puzzle, solution, cells[i], symmetry, budget, stop);
      } catch (...) {
        faults[i] = std::current_exception();
      }
    }
  };
  const unsigned wanted = threads != 0 ? threads : static_cast<unsigned>(search::UsableCores());
  const std::size_t count = std::min<std::size_t>(cells.size(), std::max(1u, wanted));
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < count; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& fault : faults) {
    if (fault) std::rethrow_exception(fault);
  }
  return verdicts;
}

constexpr std::pair<Symmetry, const char*> kSymmetryNames[] = {
    {Symmetry::None, "none"}, {Symmetry::Rotation, "rotation"}, {Symmetry::Mirror, "mirror"}};

std::optional<Symmetry> ParseSymmetry(std::string_view name) {
  for (const auto& [symmetry, text] : kSymmetryNames) {
    if (name == text) return symmetry;
  }
  return std::nullopt;
}

const char* SymmetryName(Symmetry symmetry) {
  for (const auto& [known, text] : kSymmetryNames) {
    if (known == symmetry) return text;
  }
  return "none";
}

int SymmetricCell(Symmetry symmetry, int cell) {
  switch (symmetry) {
    case Symmetry::None: break;
    case Symmetry::Rotation: return kCellCount - 1 - cell;
    case Symmetry::Mirror: return cell - cell % kSide + (kSide - 1 - cell % kSide);
  }
  return -1;
}

int StartPlacementsWanted(Level level) { return level <= Level::Moyen ? 5 : 1; }

std::optional<Puzzle> Generate(const GenerateOptions& options) { return Maker(options).Run(); }

Cells RandomFullGrid(std::uint64_t seed) {
  GenerateOptions options;
  options.seed = seed;
  return *Maker(options).FullGridOnly();
}

bool HasRemovableGiven(const Cells& givens, Level level, std::uint64_t conflictBudget) {
  Cells puzzle = givens;
  if (level != Level::Extreme) {
    auto digger = std::make_unique<Digger>(static_cast<int>(level));
    digger->Reset(puzzle);
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (puzzle[cell] != '\0' && digger->Removable(cell)) return true;
    }
    return false;
  }
  // Without a given the grid keeps one solution exactly when it has none
  // other than the puzzle's: a swap of two symbols, or the search for
  // another, tells that faster than counting the solutions.
  search::Limits limits;
  limits.conflicts = conflictBudget;
  const search::Outcome whole = search::CountSolutions(puzzle, limits);
  if (whole.verdict == search::Verdict::Undecided) return true;
  if (whole.verdict != search::Verdict::One) return false;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (puzzle[cell] == '\0') continue;
    const char kept = puzzle[cell];
    puzzle[cell] = '\0';
    search::Verdict other = search::Verdict::Several;  // the given stays
    if (!search::SwapNeighbour(puzzle, whole.solution)) {
      other = search::FindOtherSolution(puzzle, whole.solution, limits, search::OtherSearch::FreshStarts).verdict;
    }
    puzzle[cell] = kept;
    if (other != search::Verdict::Several) return true;
  }
  return false;
}

}  // namespace mosalix::puzzle
