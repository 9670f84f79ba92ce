// A conflict-driven clause-learning search over the grid's variables, with
// the 5,184 "exactly one" groups (grid_groups.h) propagated natively on 36-bit
// masks instead of as millions of binary clauses. Learned clauses (and the
// blocking clauses of solutions already found) are the only stored clauses.
//
// Propagation of the groups, and the reason clause each deduction carries for
// conflict analysis:
// - v true falsifies every other member w of its four groups;
//   reason {-w, -v} (a "mate" reason);
// - a group whose members are all false but one makes that one true;
//   reason: the group's at-least-one clause (a "group" reason);
// - a group with every member false is a conflict (the same clause);
// - locked candidates: when a box-symbol group's members that are not false
//   all lie in one row (or column), the members of that row-symbol group
//   outside the box are false, and the same the other way round;
//   reason {-w} + the first group's members outside the second (a "locked"
//   reason: all false).
// Learned clauses are watched by two literals; analysis is first-UIP with
// recursive minimisation; branching by VSIDS with phase saving; restarts by
// the Luby sequence; the learned clauses are reduced by LBD. Everything is
// driven by counts, so the search is the same on every machine.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bits.h"
#include "grid_groups.h"
#include "search.h"
#include "singles.h"

namespace mosalix::search {

// A literal: 2 * variable, + 1 when negated.
using Lit = std::uint32_t;
constexpr Lit PosLit(int v) { return static_cast<Lit>(v) << 1; }
constexpr Lit NegLit(int v) { return (static_cast<Lit>(v) << 1) | 1u; }
constexpr int VarOf(Lit l) { return static_cast<int>(l >> 1); }
constexpr bool IsNeg(Lit l) { return (l & 1u) != 0; }

class Cdcl {
 public:
  enum class Result { Sat, Unsat, Interrupted };

  // `limits` and `stats` outlive the solver; the clock starts at `start`.
  Cdcl();

  // Forgets everything (givens, learned clauses, heuristics) and starts a
  // new search under `limits`, counting into `stats`.
  void Reset(const Limits* limits, Stats* stats, std::chrono::steady_clock::time_point start);
  // Sets the givens at level 0 and propagates them; false on a contradiction.
  bool SetGivens(const Cells& givens);
  // Starts from the fixpoint of naked and hidden singles: its placements
  // and eliminations are level 0. Then adds the locked candidates of the
  // start and propagates; false on a contradiction.
  bool SetStart(const SinglesGrid& start);
  // True when level 0 already fixes every cell.
  bool AllFixed() const { return static_cast<int>(trail_.size()) == kVars; }
  // Searches on from where it stopped.
  Result Solve();
  // The grid of the current full assignment (after Sat).
  Cells Model() const;
  // Excludes `solution` from the search: at least one cell not fixed at
  // level 0 must hold another symbol. False when none is left to differ.
  bool Block(const Cells& solution);

  double Seconds() const;

 private:
  // Why a variable has its value. Tag in the top three bits:
  static constexpr std::uint32_t kTagShift = 29;
  enum Tag : std::uint32_t { kNone = 0, kMate = 1, kGroup = 2, kClause = 3, kLocked = 4 };
  static constexpr std::uint32_t MakeReason(Tag tag, std::uint32_t payload) { return (tag << kTagShift) | payload; }
  static constexpr Tag TagOf(std::uint32_t reason) { return static_cast<Tag>(reason >> kTagShift); }
  static constexpr std::uint32_t PayloadOf(std::uint32_t reason) { return reason & ((1u << kTagShift) - 1); }
  // A locked reason: the source group (whose members outside the line are
  // false) and the line group the eliminated variable belongs to.
  static constexpr std::uint32_t Locked(int source, int line) {
    return MakeReason(kLocked, static_cast<std::uint32_t>(source) << 13 | static_cast<std::uint32_t>(line));
  }

  // A falsified clause: kind kMate (two true mates a, b), kGroup (group a
  // empty), kClause (clause a), kLocked (variable c true although the
  // locked candidates of source a in line b exclude it).
  struct Conflict {
    Tag kind = kNone;
    std::uint32_t a = 0, b = 0, c = 0;
  };

  // A clause in the arena: header words, then the literals. The first two
  // literals are the watched ones; a clause that is a reason has its implied
  // literal first.
  struct Header {
    std::uint32_t size;
    std::uint32_t lbd : 30;
    std::uint32_t learnt : 1;
    std::uint32_t deleted : 1;
    float activity;
  };
  static constexpr std::uint32_t kHeaderWords = 3;
  static_assert(sizeof(Header) == kHeaderWords * 4);

  struct Watcher {
    std::uint32_t clause;  // arena offset
    Lit blocker;           // some other literal of the clause; true means nothing to do
  };

  std::int8_t Value(Lit l) const { return litValue_[l]; }
  std::int8_t VarValue(int v) const { return litValue_[PosLit(v)]; }
  int Level() const { return static_cast<int>(trailLimits_.size()); }

  Header& ClauseHeader(std::uint32_t c) { return *reinterpret_cast<Header*>(&arena_[c]); }
  Lit* ClauseLits(std::uint32_t c) { return &arena_[c + kHeaderWords]; }

  void Assign(Lit l, std::uint32_t reason);
  void Backtrack(int level);
  Conflict Propagate();
  bool LockedCandidates(int g, Conflict& conflict);
  void Eliminate(int source, int line, Mask outside, Conflict& conflict);
  template <typename F> void ForReasonLits(int v, F&& f) const;
  template <typename F> void ForConflictLits(const Conflict& conflict, F&& f) const;
  void Analyze(const Conflict& conflict, std::vector<Lit>& learnt, int& backLevel, int& lbd);
  bool Redundant(Lit l, std::uint32_t abstractLevels);
  std::uint32_t AbstractLevel(int v) const { return 1u << (level_[v] & 31); }
  std::uint32_t AddClause(const std::vector<Lit>& lits, bool learnt, int lbd);
  void ReduceLearnt();
  bool Locked(std::uint32_t c) const;
  void CollectGarbage();

  // Variable order: a binary max-heap of activities.
  void HeapInsert(int v);
  int HeapPop();
  void HeapUp(int i);
  void HeapDown(int i);
  void Bump(int v);
  int PickBranch();

  bool Interrupted();

  const Limits* limits_ = nullptr;
  Stats* stats_ = nullptr;
  std::chrono::steady_clock::time_point start_;
  double nextProgress_ = 0;
  double nextClock_ = 0;
  std::uint64_t conflictsAtClock_ = 0;

  // Per literal: +1 true, -1 false, 0 unassigned.
  std::vector<std::int8_t> litValue_;
  // Per group: bit i set while member i is not false.
  std::vector<Mask> members_;
  // Per group: bit i set when member i is false at level 0 (never undone);
  // reasons and conflicts skip these members, which analysis would ignore.
  std::vector<Mask> fixedFalse_;
  // Per variable: the decision level of its value, the reason, the saved
  // phase (1 true, 0 false), the analysis mark.
  std::vector<int> level_;
  std::vector<std::uint32_t> reason_;
  std::vector<std::uint8_t> phase_;
  std::vector<std::uint8_t> seen_;
  // Assigned literals in order; trailLimits_[d] is where level d + 1 begins.
  std::vector<Lit> trail_;
  std::vector<int> trailLimits_;
  std::size_t head_ = 0;  // trail_[head_..] still to propagate

  std::vector<std::uint32_t> arena_;
  std::vector<std::uint32_t> learnts_;  // offsets of the learned clauses
  std::vector<std::uint32_t> blocking_;  // offsets of the blocking clauses
  std::size_t wasted_ = 0;               // arena words of deleted clauses
  std::vector<std::vector<Watcher>> watches_;  // per literal: clauses watching it
  // Bit l set when watches_[l] may be non-empty: most lists are empty, and
  // this small table spares propagation a cache miss on each of them.
  std::vector<std::uint64_t> watched_;
  void Watch(Lit l, Watcher w) {
    watches_[l].push_back(w);
    watched_[l >> 6] |= std::uint64_t{1} << (l & 63);
  }
  bool MayBeWatched(Lit l) const { return (watched_[l >> 6] >> (l & 63) & 1) != 0; }
  float clauseIncrement_ = 1;

  std::vector<double> activity_;
  double activityIncrement_ = 1;
  std::vector<int> heap_;       // variables
  std::vector<int> heapIndex_;  // position in heap_, -1 when absent

  // Restarts and reductions.
  std::uint64_t conflicts_ = 0;  // of this solver, both searches
  std::uint64_t restartAt_ = 0;
  int lubyIndex_ = 0;
  std::uint64_t reduceAt_ = 0;
  std::uint64_t reduceStep_ = 0;
  bool stable_ = false;
  std::uint64_t modeLength_ = 0, modeSwitchAt_ = 0;
  double fastLbd_ = 0, slowLbd_ = 0;
  std::size_t targetSize_ = 0;
  std::uint64_t rephaseCount_ = 0, rephaseAt_ = 0;
  std::vector<std::uint8_t> target_, targetSet_;

  // Analysis scratch.
  std::vector<Lit> analyzeStack_;
  std::vector<int> toClear_;
  std::vector<std::uint32_t> levelStamp_;
  std::uint32_t stamp_ = 0;
  std::vector<Lit> learnt_;
 public:
  std::uint64_t debugBefore_ = 0, debugAfter_ = 0;
  bool substituteMates_ = std::getenv("NOSUB") == nullptr;
};

}  // namespace mosalix::search
