// A conflict-driven clause-learning search over the grid's variables, with
// the 5,184 "exactly one" groups (grid_groups.h) propagated natively on 36-bit
// masks instead of as millions of binary clauses. Learned clauses, and the
// blocking clause of a solution already found, are the only stored clauses.
//
// Propagation of the groups, and the reason clause each deduction carries for
// conflict analysis:
// - v true falsifies every other member w of its four groups;
//   reason {-w, -v} (a "mate" reason);
// - a group whose members are all false but one makes that one true;
//   reason: the group's at-least-one clause (a "group" reason);
// - a group with every member false is a conflict (the same clause);
// - locked candidates: when the members of a box-symbol group that are not
//   false all lie in one row (or column), the members of that row-symbol
//   group outside the box are false, and the same from a line to a box;
//   reason {-w} + the first group's members outside the second, all false
//   (a "locked" reason).
// Learned clauses are watched by two literals. Analysis is first-UIP; a
// lower-level literal w false by a mate v is then resolved into -v (one
// placement stands for the candidates it excludes), and the clause is
// minimised recursively. Branching: VSIDS, with the phase of the longest
// trail seen so far ("target" phase) and otherwise the saved phase; restarts
// on the Luby sequence, or (SetModeSwitching) in stretches that alternate
// with stretches of none, each of those started by failed-literal probing;
// learned clauses reduced by LBD and activity, in three tiers with
// SetModeSwitching.
// Everything is driven by counts, never by time, so the search is the same
// on every machine.
#pragma once

#include <cassert>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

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

// What a search of a portfolio hands to the others and takes from them
// (portfolio.cpp, exchange.h). Every call is at a count of the search's
// conflicts, never at a time, so that the search stays the same for the
// same counts.
class ClauseSharing {
 public:
  virtual ~ClauseSharing() = default;
  // Whether a clause learned with `size` literals and `lbd` is handed on.
  virtual bool Wants(std::size_t size, int lbd) const = 0;
  // A clause learned at `conflicts`, the asserting literal first.
  virtual void Learned(const Lit* lits, std::size_t size, int lbd, std::uint64_t conflicts) = 0;
  // After each conflict: everything learned up to `conflicts` is handed on.
  virtual void Reached(std::uint64_t conflicts) = 0;
  // At a restart or on the trail, at `conflicts`: the others' clauses,
  // appended to `out` as (size, lbd, literals...); false when the search
  // is to stop.
  virtual bool Collect(std::uint64_t conflicts, std::vector<Lit>& out) = 0;
};

class Cdcl {
 public:
  enum class Result { Sat, Unsat, Interrupted };

  Cdcl();

  // Forgets everything (givens, learned clauses, heuristics) and starts a
  // new search under `limits`, counting into `stats`, its clock started at
  // `start`. Both outlive the search.
  void Reset(const Limits* limits, Stats* stats, std::chrono::steady_clock::time_point start);
  // Starts from the fixpoint of naked and hidden singles: its placements
  // and eliminations are level 0. Adds the locked candidates of that start
  // and propagates; false on a contradiction. With an `order` other than 0,
  // the variables no conflict has scored yet are branched on in an order
  // drawn from it instead of by number: another search of the same grid.
  bool SetStart(const SinglesGrid& start, std::uint64_t order = 0);
  // Conflicts per unit of the Luby sequence of restarts (set after Reset,
  // before the first Solve); 0: never restart.
  void SetRestartUnit(std::uint64_t unit);
  // Alternates "focused" stretches of conflicts, with the Luby restarts,
  // and "stable" ones without any restart, as long as each other: the first
  // two of `first` conflicts each, each pair after that twice the one before
  // (set after Reset and SetRestartUnit, before the first Solve; 0: restarts
  // all along, the default). One search then has both kinds of search
  // that the portfolio runs side by side, over one set of learned clauses:
  // the restarts find the solutions of some grids with several where a
  // search without them stays lost, and a search without them proves
  // near-minimal puzzles unique in fewer conflicts (bench/NOTES.md).
  // With it, too, each stable stretch starts from level 0 after Probe, and
  // the learned clauses are kept in three tiers (ReduceLearnt); both shorten
  // the long proofs (bench/NOTES.md, January 5). Before the first switch,
  // the search is the one without mode switching, to the conflict.
  void SetModeSwitching(std::uint64_t first);
  // Hands clauses on to `sharing` and takes the others' in at its restarts,
  // and at least every `interval` conflicts (on its trail, which it keeps
  // but for units); set after Reset (which clears it), before the first Solve.
  void SetSharing(ClauseSharing* sharing, std::uint64_t interval);
  // Failed literals, at level 0 (after SetStart, or between two Solve
  // calls): each member of a group with two members left is tried true;
  // one whose propagation fails is false (each failure counts as a
  // conflict), and what both imply holds. Rounds of it while they fix
  // something, three at most. False when level 0 is found contradictory.
  bool Probe();
  // Variable v's value fixed at level 0: +1 true, -1 false, 0 not fixed.
  int FixedValue(int v) const { return VarValue(v) != 0 && level_[v] == 0 ? VarValue(v) : 0; }
  // True when level 0 fixes every cell.
  bool AllFixed() const { return static_cast<int>(trail_.size()) == kVars; }
  // Searches on from where it stopped: Sat with a full assignment, Unsat
  // when nothing is left, Interrupted by a limit or the stop flag.
  Result Solve();
  // The grid of the current full assignment (after Sat).
  Cells Model() const;
  // Excludes `solution` from the search: some cell not fixed at level 0
  // must hold another symbol. False when there is no such cell.
  bool Block(const Cells& solution);

 private:
  // Why a variable has its value: a tag in the top three bits, a payload below.
  static constexpr std::uint32_t kTagShift = 29;
  enum Tag : std::uint32_t { kNone = 0, kMate = 1, kGroup = 2, kClause = 3, kLocked = 4 };
  static std::uint32_t MakeReason(Tag tag, std::uint32_t payload) {
    assert(payload < (1u << kTagShift));  // a clause's arena offset grows with the search
    return (tag << kTagShift) | payload;
  }
  static constexpr Tag TagOf(std::uint32_t reason) { return static_cast<Tag>(reason >> kTagShift); }
  static constexpr std::uint32_t PayloadOf(std::uint32_t reason) { return reason & ((1u << kTagShift) - 1); }
  // A locked reason: the source group (whose members outside the line are
  // false) and the line group the eliminated variable belongs to.
  static constexpr int kLineBits = 13;
  static_assert(kGroups <= (1 << kLineBits) && (kGroups << kLineBits) <= (1 << kTagShift),
                "a locked reason holds two groups");
  static std::uint32_t LockedReason(int source, int line) {
    assert(line < (1 << kLineBits));
    return MakeReason(kLocked, static_cast<std::uint32_t>(source) << kLineBits | static_cast<std::uint32_t>(line));
  }
  static int LockedSource(std::uint32_t payload) { return static_cast<int>(payload >> kLineBits); }
  static int LockedLine(std::uint32_t payload) { return static_cast<int>(payload & ((1u << kLineBits) - 1)); }

  // A falsified clause, the conflict that analysis starts from: kMate (two
  // true mates a and b), kGroup (group a empty), kClause (stored clause a),
  // kLocked (variable c true although the locked candidates of source a
  // exclude it from line b). kNone: no conflict.
  struct Falsified {
    Tag kind = kNone;
    std::uint32_t a = 0, b = 0, c = 0;
  };

  // A stored clause in the arena: these header words, then the literals.
  // The first two literals are the watched ones; a clause that is a reason
  // has its implied literal first.
  struct Header {
    std::uint32_t size;
    std::uint32_t lbd : 28;
    std::uint32_t used : 2;    // with three tiers: reductions it is still kept for, once used by the analysis
    std::uint32_t learnt : 1;  // 0: a blocking clause, never reduced
    std::uint32_t deleted : 1;
    float activity;
  };
  static constexpr std::uint32_t kHeaderWords = 3;
  static_assert(sizeof(Header) == kHeaderWords * 4);

  struct Watcher {
    std::uint32_t clause;  // arena offset
    Lit blocker;           // another literal of the clause; when true, nothing to do
  };

  std::int8_t Value(Lit l) const { return litValue_[l]; }
  std::int8_t VarValue(int v) const { return litValue_[PosLit(v)]; }
  int Level() const { return static_cast<int>(trailLimits_.size()); }

  Header& ClauseHeader(std::uint32_t c) { return *reinterpret_cast<Header*>(&arena_[c]); }
  const Header& ClauseHeader(std::uint32_t c) const { return *reinterpret_cast<const Header*>(&arena_[c]); }
  Lit* ClauseLits(std::uint32_t c) { return &arena_[c + kHeaderWords]; }
  const Lit* ClauseLits(std::uint32_t c) const { return &arena_[c + kHeaderWords]; }

  void Assign(Lit l, std::uint32_t reason);
  void Backtrack(int level);
  // Propagation, one literal of the trail at a time: a true variable
  // falsifies its mates; a false one may leave a group empty, with one
  // member, or locked; the stored clauses watching its negation are visited.
  Falsified Propagate();
  void FalsifyMates(int v, const VarGroups& vg, Falsified& conflict);
  void ShrinkGroups(const VarGroups& vg, Falsified& conflict);
  void VisitWatches(Lit falsified, Falsified& conflict);
  bool LockedCandidates(int g, UnitKind kind, int index, int symbol, Falsified& conflict);
  void Eliminate(int source, int line, Mask outside, Falsified& conflict);

  template <typename F> void ForReasonLits(int v, F&& f) const;
  template <typename F> void ForConflictLits(const Falsified& conflict, F&& f) const;
  // Conflict analysis, in steps: the first-UIP clause, the mates resolved
  // into placements, the minimisation, the backjump literal second, the LBD.
  void Analyze(const Falsified& conflict, int& backLevel, int& lbd);
  void LearnFirstUip(const Falsified& conflict);
  void AnalyzeLiteral(Lit q, int current, int& open);
  void AnalyzeReason(int v, int current, int& open);
  void BumpClause(std::uint32_t c) {
    Header& h = ClauseHeader(c);
    if (!h.learnt) return;
    h.activity += clauseIncrement_;
    if (tiers_) UseClause(c);
  }
  void UseClause(std::uint32_t c);
  void ResolveMates();
  void Minimize();
  int PutBackjumpLiteralSecond();
  int LearntLbd();
  bool Redundant(Lit l, std::uint32_t abstractLevels);
  std::uint32_t AbstractLevel(int v) const { return 1u << (level_[v] & 31); }

  std::uint32_t AddClause(const std::vector<Lit>& lits, bool learnt, int lbd);
  bool IsReason(std::uint32_t c) const;
  void ReduceLearnt();
  void CollectGarbage();
  void Watch(Lit l, Watcher w) {
    watches_[l].push_back(w);
    watched_[l >> 6] |= std::uint64_t{1} << (l & 63);
  }
  bool MayBeWatched(Lit l) const { return (watched_[l >> 6] >> (l & 63) & 1) != 0; }

  void HeapInsert(int v);
  int HeapPop();
  void HeapUp(int i);
  void HeapDown(int i);
  void Bump(int v);
  int PickBranch();

  bool Interrupted();
  double Seconds() const;
  // The clauses of the other searches: those with two unassigned literals
  // are watched, units set at level 0, the others left out; false on a
  // contradiction (`stop` set when the sharing asked the search to stop).
  bool Import(bool& stop);

  const Limits* limits_ = nullptr;
  Stats* stats_ = nullptr;
  std::chrono::steady_clock::time_point start_;
  double nextProgress_ = 0;           // seconds: when progress is next reported
  std::uint64_t conflictsAtClock_ = 0;  // stats_->conflicts when the clock was last read

  // The assignment.
  std::vector<std::int8_t> litValue_;  // per literal: +1 true, -1 false, 0 unassigned
  std::vector<Mask> members_;          // per group: bit i set while member i is not false
  std::vector<Mask> fixedFalse_;       // per group: bit i set once member i is false at level 0 (never undone)
  std::vector<int> level_;             // per variable: decision level of its value
  std::vector<std::uint32_t> reason_;  // per variable: why it has its value
  std::vector<Lit> trail_;             // assigned literals in order
  std::vector<int> trailLimits_;       // trailLimits_[d]: where level d + 1 begins in trail_
  std::size_t head_ = 0;               // trail_[head_..] still to propagate

  // The words of the stored clauses, grown by realloc: glibc moves a large
  // block by remapping its pages, not by copying them, so that the arena
  // never holds its old block and the new one at once (a vector's doubling
  // did, bench/NOTES.md, January 5: the single search's memory).
  class Arena {
   public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() { std::free(words_); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    void Release() {
      std::free(words_);
      words_ = nullptr;
      size_ = capacity_ = 0;
    }
    void resize(std::size_t n) {
      if (n > capacity_) Grow(n);
      for (std::size_t i = size_; i < n; ++i) words_[i] = 0;
      size_ = n;
    }
    std::uint32_t* begin() { return words_; }
    std::uint32_t& operator[](std::size_t i) { return words_[i]; }
    const std::uint32_t& operator[](std::size_t i) const { return words_[i]; }

   private:
    void Grow(std::size_t n) {
      const std::size_t capacity = n > 2 * capacity_ ? n : 2 * capacity_;
      void* grown = std::realloc(words_, capacity * sizeof(std::uint32_t));
      if (grown == nullptr) throw std::bad_alloc();
      words_ = static_cast<std::uint32_t*>(grown);
      capacity_ = capacity;
    }
    std::uint32_t* words_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
  };

  // Stored clauses.
  Arena arena_;
  std::vector<std::uint32_t> learnts_;         // offsets of the learned clauses
  std::vector<std::uint32_t> blocking_;        // offsets of the blocking clauses
  std::size_t wasted_ = 0;                     // arena words of deleted clauses
  std::vector<std::vector<Watcher>> watches_;  // per literal: the clauses watching it
  // Bit l set when watches_[l] may be non-empty: most lists are empty, and
  // this small table spares propagation a cache miss on each of them.
  std::vector<std::uint64_t> watched_;
  float clauseIncrement_ = 1;

  // Branching.
  std::vector<double> activity_;     // per variable: VSIDS score
  double activityIncrement_ = 1;
  std::vector<int> heap_;            // variables, a max-heap on activity
  std::vector<int> heapIndex_;       // per variable: its place in heap_, -1 when absent
  std::vector<std::uint8_t> phase_;  // per variable: its last value (1 true)
  std::vector<std::uint8_t> target_;     // per variable: its value in the longest trail so far
  std::vector<std::uint8_t> targetSet_;  // per variable: 1 once that trail assigned it
  std::size_t targetSize_ = 0;           // length of that trail

  // Restarts and reductions, counted in conflicts of this search.
  std::uint64_t conflicts_ = 0;
  std::uint64_t restartAt_ = 0;
  std::uint64_t restartUnit_ = 0;
  int lubyIndex_ = 0;
  std::uint64_t reduceAt_ = 0;
  std::uint64_t reduceStep_ = 0;
  // Mode switching: the conflicts of the current pair's stretches (0: off),
  // when the current stretch ends, and whether it is a stable one.
  std::uint64_t modeStretch_ = 0;
  std::uint64_t modeSwitchAt_ = 0;
  bool stable_ = false;
  bool tiers_ = false;    // three tiers of learned clauses (SetModeSwitching)
  bool probing_ = false;  // the trail above level 0 is the probe's: no phases saved

  // Sharing with the other searches of a portfolio (nullptr: none).
  ClauseSharing* sharing_ = nullptr;
  std::uint64_t importInterval_ = 0;
  std::uint64_t importAt_ = 0;  // conflicts_ at which the next import is due at the latest
  std::vector<Lit> imports_;

  // Analysis scratch.
  std::vector<std::uint8_t> seen_;  // per variable; in Minimize, 2: known not to be redundant
  std::vector<int> parent_;         // per variable: in Redundant, the variable whose reason led to it
  std::vector<int> poisoned_;       // the variables Minimize marked 2
  std::vector<Lit> learnt_;
  std::vector<Lit> analyzeStack_;
  std::vector<int> toClear_;
  std::vector<std::uint32_t> levelStamp_;  // per level: stamp_ when counted for the LBD
  std::uint32_t stamp_ = 0;
  std::vector<std::uint8_t> probeMark_;  // per literal, in Probe
};

}  // namespace mosalix::search
