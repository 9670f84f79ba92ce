#include "cdcl.h"

#include <algorithm>
#include <limits>

#include "symbols.h"

namespace mosalix::search {
namespace {

constexpr Lit kNoLit = ~Lit{0};

// The Luby sequence 1 1 2 1 1 2 4 1 1 2 ..., i from 0.
std::uint64_t Luby(int i) {
  std::uint64_t size = 1;
  int seq = 0;
  while (size < static_cast<std::uint64_t>(i) + 1) {
    ++seq;
    size = 2 * size + 1;
  }
  std::uint64_t x = static_cast<std::uint64_t>(i);
  while (size - 1 != x) {
    size = (size - 1) >> 1;
    --seq;
    x = x % size;
  }
  return std::uint64_t{1} << seq;
}

// A well-mixed 64-bit number from two (SplitMix64's finaliser).
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  std::uint64_t z = a * 0x9E3779B97F4A7C15u ^ (b + 1) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// The settings below were chosen on the bench grids and on 16 more random
// grids with 45-52 % givens (bench/NOTES.md, "Complete solver", tells what
// else was tried).
constexpr std::uint64_t kRestartUnit = 100;      // conflicts per Luby unit
constexpr std::uint64_t kFirstReduce = 2000;     // conflicts before the first reduction
constexpr std::uint64_t kReduceIncrement = 300;  // the interval grows by this much
// ... up to this: the learned clauses kept, and the memory, stop growing
// after about 1.5 million conflicts (a minute or more of a core), where a
// search that had run for ten minutes held about 90 MiB.
constexpr std::uint64_t kLongestReduce = 30000;
constexpr double kVarDecay = 0.95;
constexpr float kClauseDecay = 0.999f;
constexpr int kClockConflicts = 32;  // the clock is read every this many conflicts
constexpr std::size_t kKeptArenaWords = std::size_t{1} << 20;  // 4 MiB of clauses kept between searches

// Three tiers of learned clauses (SetModeSwitching): an LBD up to this one
// keeps a clause the analysis used for two reductions, a higher one for one
// (an LBD up to 2 keeps it for good).
constexpr std::uint32_t kTier2Lbd = 6;
// Rounds of failed-literal probing, at most.
constexpr int kProbeRounds = 3;

}  // namespace

Cdcl::Cdcl()
    : litValue_(2 * kVars),
      members_(kGroups),
      fixedFalse_(kGroups),
      level_(kVars),
      reason_(kVars),
      watches_(2 * kVars),
      watched_(2 * kVars / 64 + 1),
      activity_(kVars),
      heapIndex_(kVars),
      phase_(kVars),
      target_(kVars),
      targetSet_(kVars),
      seen_(kVars),
      parent_(kVars),
      levelStamp_(kVars + 1),
      probeMark_(2 * kVars) {
  trail_.reserve(kVars);
  heap_.reserve(kVars);
}

void Cdcl::Reset(const Limits* limits, Stats* stats, std::chrono::steady_clock::time_point start) {
  limits_ = limits;
  stats_ = stats;
  start_ = start;
  nextProgress_ = 0.1;
  conflictsAtClock_ = 0;

  std::fill(litValue_.begin(), litValue_.end(), std::int8_t{0});
  std::fill(members_.begin(), members_.end(), kFullMask);
  std::fill(fixedFalse_.begin(), fixedFalse_.end(), Mask{0});
  trail_.clear();
  trailLimits_.clear();
  head_ = 0;

  if (!arena_.empty()) {
    for (auto& list : watches_) list.clear();
  }
  std::fill(watched_.begin(), watched_.end(), std::uint64_t{0});
  arena_.clear();
  // The clauses of a long search are not kept for the calls after it.
  if (arena_.capacity() > kKeptArenaWords) arena_.Release();
  learnts_.clear();
  blocking_.clear();
  wasted_ = 0;
  clauseIncrement_ = 1;

  std::fill(activity_.begin(), activity_.end(), 0.0);
  activityIncrement_ = 1;
  heap_.clear();
  std::fill(heapIndex_.begin(), heapIndex_.end(), -1);
  std::fill(phase_.begin(), phase_.end(), std::uint8_t{0});
  std::fill(targetSet_.begin(), targetSet_.end(), std::uint8_t{0});
  targetSize_ = 0;

  conflicts_ = 0;
  SetRestartUnit(kRestartUnit);
  modeStretch_ = 0;
  modeSwitchAt_ = 0;
  stable_ = false;
  sharing_ = nullptr;
  reduceStep_ = kFirstReduce;
  reduceAt_ = kFirstReduce;
  tiers_ = false;
  probing_ = false;
  std::fill(levelStamp_.begin(), levelStamp_.end(), 0u);
  stamp_ = 0;
}

double Cdcl::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// ---------------------------------------------------------------------------
// Assignment and propagation.

void Cdcl::Assign(Lit l, std::uint32_t reason) {
  assert(litValue_[l] == 0);  // a variable is assigned once until backtracked
  const int v = VarOf(l);
  litValue_[l] = 1;
  litValue_[l ^ 1u] = -1;
  level_[v] = Level();
  reason_[v] = reason;
  trail_.push_back(l);
  if (IsNeg(l)) {
    kGroupTables.ClearMember(members_.data(), v);
    if (trailLimits_.empty()) kGroupTables.SetMember(fixedFalse_.data(), v);
  }
}

void Cdcl::Backtrack(int level) {
  if (Level() <= level) return;
  // The longest trail so far gives the target phases.
  if (!probing_ && trail_.size() > targetSize_) {
    targetSize_ = trail_.size();
    for (std::size_t i = static_cast<std::size_t>(trailLimits_[0]); i < trail_.size(); ++i) {
      const int v = VarOf(trail_[i]);
      target_[v] = IsNeg(trail_[i]) ? 0 : 1;
      targetSet_[v] = 1;
    }
  }
  const std::size_t keep = static_cast<std::size_t>(trailLimits_[level]);
  for (std::size_t i = trail_.size(); i-- > keep;) {
    const Lit l = trail_[i];
    const int v = VarOf(l);
    litValue_[l] = 0;
    litValue_[l ^ 1u] = 0;
    if (!probing_) phase_[v] = IsNeg(l) ? 0 : 1;
    if (IsNeg(l)) kGroupTables.SetMember(members_.data(), v);
    if (heapIndex_[v] < 0) HeapInsert(v);
  }
  trail_.resize(keep);
  trailLimits_.resize(static_cast<std::size_t>(level));
  head_ = keep;
}

// Falsifies the members of group `line` within `outside`, as the locked
// candidates of group `source` require.
void Cdcl::Eliminate(int source, int line, Mask outside, Falsified& conflict) {
  Mask m = members_[line] & outside;
  while (m != 0) {
    const int w = kGroupTables.MemberVar(line, LowestBit(m));
    m = WithoutLowest(m);
    if (VarValue(w) > 0) {
      conflict = Falsified{kLocked, static_cast<std::uint32_t>(source), static_cast<std::uint32_t>(line),
                           static_cast<std::uint32_t>(w)};
      return;
    }
    Assign(NegLit(w), LockedReason(source, line));
  }
}

// Locked candidates from group g, of symbol `symbol` in the unit of `kind`
// and `index` (its row's, column's or box's own number), whose mask has just
// lost a member: its remaining members confined to one row or column of a
// box, or to the segment of a line that crosses one box. Called for every
// falsified variable: kept inline.
[[gnu::always_inline]] inline bool Cdcl::LockedCandidates(int g, UnitKind kind, int index, int symbol,
                                                          Falsified& conflict) {
  const Mask m = members_[g];
  if (m == 0 || SingleBit(m)) return true;
  // Members confined to one row (column, segment) lie in the row (column,
  // segment) of the lowest one.
  const int low = LowestBit(m);
  if (kind == UnitKind::Box) {
    if ((m & ~BoxRowMask(RowInBox(low))) == 0) {
      const int row = BoxRow(index, low);
      const Mask outside = ~SegmentMask(SegmentAtBox(UnitKind::Row, index));
      Eliminate(g, UnitGroup(UnitOf(UnitKind::Row, row), symbol), outside, conflict);
    } else if ((m & ~BoxColumnMask(ColumnInBox(low))) == 0) {
      const int column = BoxColumn(index, low);
      const Mask outside = ~SegmentMask(SegmentAtBox(UnitKind::Column, index));
      Eliminate(g, UnitGroup(UnitOf(UnitKind::Column, column), symbol), outside, conflict);
    }
  } else if ((m & ~SegmentMask(SegmentOf(low))) == 0) {
    const int box = BoxAtSegment(kind, index, SegmentOf(low));
    Eliminate(g, UnitGroup(UnitOf(UnitKind::Box, box), symbol), ~LineInBox(kind, index) & kFullMask, conflict);
  }
  return conflict.kind == kNone;
}

// v true: every other member w of its four groups becomes false.
[[gnu::always_inline]] inline void Cdcl::FalsifyMates(int v, const VarGroups& vg, Falsified& conflict) {
  for (int k = 0; k < kGroupKinds; ++k) {
    const int g = vg.group[k];
    Mask m = members_[g] & ~Bit(vg.bit[k]);
    const int base = kGroupTables.Base(g);
    const int* offsets = kGroupTables.Offsets(g);
    while (m != 0) {
      const int w = base + offsets[LowestBit(m)];
      m = WithoutLowest(m);
      if (VarValue(w) > 0) {
        conflict = Falsified{kMate, static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(w), 0};
        return;
      }
      Assign(NegLit(w), MakeReason(kMate, static_cast<std::uint32_t>(v)));
    }
  }
}

// A variable false: each of its groups may be empty (a conflict), down to
// one member (made true), or locked.
[[gnu::always_inline]] inline void Cdcl::ShrinkGroups(const VarGroups& vg, Falsified& conflict) {
  // The row's, column's and box's own numbers: the cell's row is its bit in
  // the column group, and the other way round.
  const int index[kGroupKinds] = {0, vg.bit[2], vg.bit[1], vg.box};
  for (int k = 0; k < kGroupKinds; ++k) {
    const int g = vg.group[k];
    const Mask m = members_[g];
    if (m == 0) {
      conflict = Falsified{kGroup, static_cast<std::uint32_t>(g), 0, 0};
      return;
    }
    if (SingleBit(m)) {
      const int u = kGroupTables.MemberVar(g, LowestBit(m));
      if (VarValue(u) == 0) Assign(PosLit(u), MakeReason(kGroup, static_cast<std::uint32_t>(g)));
    } else if (k > 0 && !LockedCandidates(g, kUnitKinds[k - 1], index[k], vg.bit[0], conflict)) {
      return;
    }
  }
}

// The stored clauses watching the literal that has just become false.
[[gnu::always_inline]] inline void Cdcl::VisitWatches(Lit f, Falsified& conflict) {
  if (!MayBeWatched(f)) return;
  std::vector<Watcher>& ws = watches_[f];
  std::size_t i = 0, j = 0;
  const std::size_t n = ws.size();
  while (i < n) {
    const Watcher w = ws[i++];
    if (Value(w.blocker) > 0) {
      ws[j++] = w;
      continue;
    }
    Lit* lits = ClauseLits(w.clause);
    if (lits[0] == f) std::swap(lits[0], lits[1]);
    const Lit first = lits[0];
    if (first != w.blocker && Value(first) > 0) {
      ws[j++] = Watcher{w.clause, first};
      continue;
    }
    const std::uint32_t size = ClauseHeader(w.clause).size;
    bool moved = false;
    for (std::uint32_t k = 2; k < size; ++k) {
      if (Value(lits[k]) >= 0) {
        std::swap(lits[1], lits[k]);
        Watch(lits[1], Watcher{w.clause, first});
        moved = true;
        break;
      }
    }
    if (moved) continue;
    ws[j++] = Watcher{w.clause, first};
    if (Value(first) < 0) {
      while (i < n) ws[j++] = ws[i++];
      ws.resize(j);
      conflict = Falsified{kClause, w.clause, 0, 0};
      return;
    }
    Assign(first, MakeReason(kClause, w.clause));
  }
  ws.resize(j);
  if (j == 0) watched_[f >> 6] &= ~(std::uint64_t{1} << (f & 63));
}

Cdcl::Falsified Cdcl::Propagate() {
  Falsified conflict;
  const std::size_t first = head_;
  while (head_ < trail_.size()) {
    const Lit p = trail_[head_++];
    const VarGroups vg = kGroupTables.Of(VarOf(p));
    if (!IsNeg(p)) {
      FalsifyMates(VarOf(p), vg, conflict);
    } else {
      ShrinkGroups(vg, conflict);
    }
    if (conflict.kind != kNone) break;
    VisitWatches(p ^ 1u, conflict);
    if (conflict.kind != kNone) break;
  }
  stats_->propagations += head_ - first;
  return conflict;
}

// ---------------------------------------------------------------------------
// Reasons and conflict analysis.

// Calls f(lit) for each false literal of v's reason clause other than v's
// own, skipping literals false at level 0 in groups; stops early when f
// returns false.
template <typename F>
void Cdcl::ForReasonLits(int v, F&& f) const {
  const std::uint32_t reason = reason_[v];
  const std::uint32_t payload = PayloadOf(reason);
  switch (TagOf(reason)) {
    case kMate:
      f(NegLit(static_cast<int>(payload)));
      return;
    case kGroup: {
      const int g = static_cast<int>(payload);
      const int base = kGroupTables.Base(g);
      const int* offsets = kGroupTables.Offsets(g);
      for (Mask m = kFullMask & ~fixedFalse_[g]; m != 0; m = WithoutLowest(m)) {
        const int x = base + offsets[LowestBit(m)];
        if (x != v && !f(PosLit(x))) return;
      }
      return;
    }
    case kLocked: {
      const int source = LockedSource(payload), line = LockedLine(payload);
      const int lineKind = GroupKind(line);
      for (Mask m = kFullMask & ~fixedFalse_[source]; m != 0; m = WithoutLowest(m)) {
        const int x = kGroupTables.MemberVar(source, LowestBit(m));
        if (kGroupTables.Of(x).group[lineKind] != line && !f(PosLit(x))) return;
      }
      return;
    }
    case kClause: {
      const Lit* lits = ClauseLits(payload);
      const std::uint32_t size = ClauseHeader(payload).size;
      for (std::uint32_t i = 1; i < size; ++i) {
        if (!f(lits[i])) return;
      }
      return;
    }
    case kNone: return;
  }
}

// Calls f(lit) for each literal of the falsified clause, skipping literals
// false at level 0 in groups.
template <typename F>
void Cdcl::ForConflictLits(const Falsified& conflict, F&& f) const {
  switch (conflict.kind) {
    case kMate:
      f(NegLit(static_cast<int>(conflict.a)));
      f(NegLit(static_cast<int>(conflict.b)));
      return;
    case kGroup: {
      const int g = static_cast<int>(conflict.a);
      for (Mask m = kFullMask & ~fixedFalse_[g]; m != 0; m = WithoutLowest(m)) {
        f(PosLit(kGroupTables.MemberVar(g, LowestBit(m))));
      }
      return;
    }
    case kLocked: {
      const int source = static_cast<int>(conflict.a), line = static_cast<int>(conflict.b);
      const int lineKind = GroupKind(line);
      f(NegLit(static_cast<int>(conflict.c)));
      for (Mask m = kFullMask & ~fixedFalse_[source]; m != 0; m = WithoutLowest(m)) {
        const int x = kGroupTables.MemberVar(source, LowestBit(m));
        if (kGroupTables.Of(x).group[lineKind] != line) f(PosLit(x));
      }
      return;
    }
    case kClause: {
      const Lit* lits = ClauseLits(conflict.a);
      const std::uint32_t size = ClauseHeader(conflict.a).size;
      for (std::uint32_t i = 0; i < size; ++i) f(lits[i]);
      return;
    }
    case kNone: return;
  }
}

// Learns the first-UIP clause of `conflict` into learnt_ (asserting literal
// first, the literal of the backjump level second); gives the backjump level
// and the clause's LBD. Bumps the variables it resolves on.
void Cdcl::Analyze(const Falsified& conflict, int& backLevel, int& lbd) {
  LearnFirstUip(conflict);
  ResolveMates();
  Minimize();
  backLevel = PutBackjumpLiteralSecond();
  lbd = LearntLbd();
}

// One literal of the conflict or of a reason met by the analysis (CaDiCaL's
// analyze_literal): a variable above level 0 not seen yet is marked and
// bumped; at the current level it is one more to resolve (`open`), below it
// the literal goes into the learned clause.
[[gnu::always_inline]] inline void Cdcl::AnalyzeLiteral(Lit q, int current, int& open) {
  const int x = VarOf(q);
  if (seen_[x] != 0 || level_[x] == 0) return;
  seen_[x] = 1;
  Bump(x);
  if (level_[x] >= current) {
    ++open;
  } else {
    learnt_.push_back(q);
  }
}

// The reason of v, resolved on (CaDiCaL's analyze_reason): a learned clause
// gains activity, and each of its other literals is analysed.
[[gnu::always_inline]] inline void Cdcl::AnalyzeReason(int v, int current, int& open) {
  if (TagOf(reason_[v]) == kClause) BumpClause(PayloadOf(reason_[v]));
  ForReasonLits(v, [&](Lit q) {
    AnalyzeLiteral(q, current, open);
    return true;
  });
}

// Resolves back along the trail from the conflict until one literal of the
// current level is left (the first unique implication point): learnt_ gets
// its negation first, then the lower-level literals met. Every variable
// visited is bumped, every learned clause resolved on too; the lower-level
// ones stay seen_.
void Cdcl::LearnFirstUip(const Falsified& conflict) {
  learnt_.clear();
  learnt_.push_back(kNoLit);
  int open = 0;
  const int current = Level();
  if (conflict.kind == kClause) BumpClause(conflict.a);
  ForConflictLits(conflict, [&](Lit q) { AnalyzeLiteral(q, current, open); });
  // The seen literals of the current level, latest first: each resolved on
  // until it is the last one open.
  std::size_t index = trail_.size();
  Lit p = kNoLit;
  for (;;) {
    while (seen_[VarOf(trail_[--index])] == 0) {
    }
    p = trail_[index];
    const int v = VarOf(p);
    seen_[v] = 0;
    if (--open == 0) break;
    AnalyzeReason(v, current, open);
  }
  learnt_[0] = p ^ 1u;
}

// A lower-level literal w that is false because a mate v is true is
// resolved with its reason {-w, -v}: -v takes its place. The candidates
// that one placed symbol excludes become that one placement (the learned
// clauses are then about a fifth as long).
void Cdcl::ResolveMates() {
  std::vector<Lit>& learnt = learnt_;
  std::size_t j = 1;
  for (std::size_t i = 1; i < learnt.size(); ++i) {
    const Lit q = learnt[i];
    const std::uint32_t reason = reason_[VarOf(q)];
    if (TagOf(reason) != kMate) {
      learnt[j++] = q;
      continue;
    }
    const int v = static_cast<int>(PayloadOf(reason));
    seen_[VarOf(q)] = 0;
    if (seen_[v] == 0) {
      seen_[v] = 1;
      learnt[j++] = NegLit(v);
    }
  }
  learnt.resize(j);
}

// Drops the literals that the others imply, and clears seen_.
void Cdcl::Minimize() {
  std::vector<Lit>& learnt = learnt_;
  std::uint32_t levels = 0;
  toClear_.clear();
  for (std::size_t i = 1; i < learnt.size(); ++i) {
    levels |= AbstractLevel(VarOf(learnt[i]));
    toClear_.push_back(VarOf(learnt[i]));
  }
  std::size_t j = 1;
  for (std::size_t i = 1; i < learnt.size(); ++i) {
    if (TagOf(reason_[VarOf(learnt[i])]) == kNone || !Redundant(learnt[i], levels)) learnt[j++] = learnt[i];
  }
  learnt.resize(j);
  for (int x : toClear_) seen_[x] = 0;
  for (int x : poisoned_) seen_[x] = 0;
  poisoned_.clear();
}

// The highest level below the current one goes second: it is watched, and
// it is the level to jump back to (0 for a unit clause).
int Cdcl::PutBackjumpLiteralSecond() {
  std::vector<Lit>& learnt = learnt_;
  if (learnt.size() == 1) return 0;
  std::size_t best = 1;
  for (std::size_t i = 2; i < learnt.size(); ++i) {
    if (level_[VarOf(learnt[i])] > level_[VarOf(learnt[best])]) best = i;
  }
  std::swap(learnt[1], learnt[best]);
  return level_[VarOf(learnt[1])];
}

// The number of distinct levels among the learned literals.
int Cdcl::LearntLbd() {
  ++stamp_;
  int lbd = 0;
  for (Lit l : learnt_) {
    const int lv = level_[VarOf(l)];
    if (levelStamp_[lv] != stamp_) {
      levelStamp_[lv] = stamp_;
      ++lbd;
    }
  }
  return lbd;
}

// True when l's reason literals are, recursively, in the clause being
// learned (seen) or false at level 0 (MiniSat's minimisation).
bool Cdcl::Redundant(Lit l, std::uint32_t abstractLevels) {
  analyzeStack_.clear();
  analyzeStack_.push_back(l);
  const std::size_t top = toClear_.size();
  parent_[VarOf(l)] = -1;
  while (!analyzeStack_.empty()) {
    const int x = VarOf(analyzeStack_.back());
    analyzeStack_.pop_back();
    bool ok = true;
    ForReasonLits(x, [&](Lit q) {
      const int y = VarOf(q);
      if (seen_[y] == 1 || level_[y] == 0) return true;
      if (seen_[y] == 0 && TagOf(reason_[y]) != kNone && (AbstractLevel(y) & abstractLevels) != 0) {
        seen_[y] = 1;
        parent_[y] = x;
        analyzeStack_.push_back(q);
        toClear_.push_back(y);
        return true;
      }
      ok = false;  // a decision, a level not in the clause, or a variable known not to be redundant
      return false;
    });
    if (!ok) {
      for (std::size_t k = top; k < toClear_.size(); ++k) seen_[toClear_[k]] = 0;
      toClear_.resize(top);
      // x and the variables it was reached through are not redundant either:
      // no later literal of the clause explores them again.
      for (int v = x; v != VarOf(l); v = parent_[v]) {
        seen_[v] = 2;
        poisoned_.push_back(v);
      }
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Stored clauses.

std::uint32_t Cdcl::AddClause(const std::vector<Lit>& lits, bool learnt, int lbd) {
  const std::uint32_t c = static_cast<std::uint32_t>(arena_.size());
  arena_.resize(arena_.size() + kHeaderWords + lits.size());
  Header& h = ClauseHeader(c);
  h.size = static_cast<std::uint32_t>(lits.size());
  h.lbd = static_cast<std::uint32_t>(lbd);
  h.learnt = learnt ? 1 : 0;
  h.used = 0;
  h.deleted = 0;
  h.activity = 0;
  std::copy(lits.begin(), lits.end(), ClauseLits(c));
  Watch(lits[0], Watcher{c, lits[1]});
  Watch(lits[1], Watcher{c, lits[0]});
  (learnt ? learnts_ : blocking_).push_back(c);
  return c;
}

bool Cdcl::IsReason(std::uint32_t c) const {
  const Lit first = ClauseLits(c)[0];
  return litValue_[first] > 0 && reason_[VarOf(first)] == MakeReason(kClause, c);
}

// A learned clause met by the analysis: kept for the next reduction, for two
// when its LBD is low, and its LBD lowered when its literals now lie on fewer
// levels (all its literals are assigned).
void Cdcl::UseClause(std::uint32_t c) {
  Header& h = ClauseHeader(c);
  if (h.lbd > 2) {
    ++stamp_;
    std::uint32_t lbd = 0;
    const Lit* lits = ClauseLits(c);
    for (std::uint32_t i = 0; i < h.size && lbd < h.lbd; ++i) {
      const int lv = level_[VarOf(lits[i])];
      if (levelStamp_[lv] != stamp_) {
        levelStamp_[lv] = stamp_;
        ++lbd;
      }
    }
    if (lbd < h.lbd) h.lbd = lbd;
  }
  h.used = h.lbd <= kTier2Lbd ? 2 : 1;
}

// Deletes half of the learned clauses with an LBD above 2 that are not
// reasons: the highest LBD first, then the least active. With three tiers,
// a clause the analysis used since one of the last reductions (two for an
// LBD up to kTier2Lbd, one above) is kept too (CaDiCaL's tiers).
void Cdcl::ReduceLearnt() {
  std::vector<std::uint32_t> candidates;
  std::vector<std::uint32_t> kept;
  for (std::uint32_t c : learnts_) {
    Header& h = ClauseHeader(c);
    if (h.lbd <= 2 || IsReason(c)) {
      kept.push_back(c);
    } else if (tiers_ && h.used > 0) {
      --h.used;
      kept.push_back(c);
    } else {
      candidates.push_back(c);
    }
  }
  std::sort(candidates.begin(), candidates.end(), [this](std::uint32_t a, std::uint32_t b) {
    const Header& x = ClauseHeader(a);
    const Header& y = ClauseHeader(b);
    if (x.lbd != y.lbd) return x.lbd > y.lbd;
    if (x.activity != y.activity) return x.activity < y.activity;
    return a < b;
  });
  const std::size_t drop = candidates.size() / 2;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i < drop) {
      Header& h = ClauseHeader(candidates[i]);
      h.deleted = 1;
      wasted_ += kHeaderWords + h.size;
    } else {
      kept.push_back(candidates[i]);
    }
  }
  std::sort(kept.begin(), kept.end());
  learnts_.swap(kept);
  if (drop == 0) return;
  if (wasted_ * 2 > arena_.size()) {
    CollectGarbage();
    return;
  }
  for (auto& ws : watches_) {
    ws.erase(std::remove_if(ws.begin(), ws.end(), [this](const Watcher& w) { return ClauseHeader(w.clause).deleted != 0; }),
             ws.end());
  }
}

// Slides the live clauses down over the deleted ones, in place, and
// rebuilds the watch lists (a clause is watched by its first two literals).
// In place, and the arena's capacity kept: a fresh copy beside the old
// arena, and the arena regrown after each collection, made the
// peak memory of a long search twice its clauses (bench/NOTES.md, January 5:
// the single search's memory). The clauses keep their order, so the search
// is the same.
void Cdcl::CollectGarbage() {
  // The reasons on the trail, in the order of their clauses in the arena.
  std::vector<int> reasonVars;
  for (Lit l : trail_) {
    if (TagOf(reason_[VarOf(l)]) == kClause) reasonVars.push_back(VarOf(l));
  }
  std::sort(reasonVars.begin(), reasonVars.end(),
            [this](int a, int b) { return PayloadOf(reason_[a]) < PayloadOf(reason_[b]); });
  // Both lists hold their clauses in the arena's order (ReduceLearnt sorts
  // the learned ones; the blocking ones are added at its end).
  std::size_t learnt = 0, blocking = 0, reason = 0, to = 0;
  for (std::size_t c = 0; c < arena_.size();) {
    const std::size_t words = kHeaderWords + ClauseHeader(static_cast<std::uint32_t>(c)).size;
    if (ClauseHeader(static_cast<std::uint32_t>(c)).deleted == 0) {
      const auto at = static_cast<std::uint32_t>(to);
      if (learnt < learnts_.size() && learnts_[learnt] == c) {
        learnts_[learnt++] = at;
      } else {
        assert(blocking < blocking_.size() && blocking_[blocking] == c);
        blocking_[blocking++] = at;
      }
      for (; reason < reasonVars.size() && PayloadOf(reason_[reasonVars[reason]]) == c; ++reason) {
        reason_[reasonVars[reason]] = MakeReason(kClause, at);
      }
      if (to != c) std::copy(arena_.begin() + c, arena_.begin() + c + words, arena_.begin() + to);
      to += words;
    }
    c += words;
  }
  assert(learnt == learnts_.size() && blocking == blocking_.size() && reason == reasonVars.size());
  arena_.resize(to);
  wasted_ = 0;
  // The lists are rebuilt from empty ones: a list keeps the largest size it
  // ever had, and on a long search their capacity grew to 13 times the
  // watches (bench/NOTES.md, January 5: the single search's memory).
  for (auto& ws : watches_) std::vector<Watcher>().swap(ws);
  std::fill(watched_.begin(), watched_.end(), std::uint64_t{0});
  for (const std::vector<std::uint32_t>* list : {&blocking_, &learnts_}) {
    for (std::uint32_t c : *list) {
      const Lit* lits = ClauseLits(c);
      Watch(lits[0], Watcher{c, lits[1]});
      Watch(lits[1], Watcher{c, lits[0]});
    }
  }
}

// ---------------------------------------------------------------------------
// Branching.

void Cdcl::HeapUp(int i) {
  const int v = heap_[static_cast<std::size_t>(i)];
  while (i > 0) {
    const int parent = (i - 1) / 2;
    if (activity_[heap_[parent]] >= activity_[v]) break;
    heap_[i] = heap_[parent];
    heapIndex_[heap_[i]] = i;
    i = parent;
  }
  heap_[i] = v;
  heapIndex_[v] = i;
}

void Cdcl::HeapDown(int i) {
  const int v = heap_[i];
  const int n = static_cast<int>(heap_.size());
  for (;;) {
    int child = 2 * i + 1;
    if (child >= n) break;
    if (child + 1 < n && activity_[heap_[child + 1]] > activity_[heap_[child]]) ++child;
    if (activity_[heap_[child]] <= activity_[v]) break;
    heap_[i] = heap_[child];
    heapIndex_[heap_[i]] = i;
    i = child;
  }
  heap_[i] = v;
  heapIndex_[v] = i;
}

void Cdcl::HeapInsert(int v) {
  heap_.push_back(v);
  heapIndex_[v] = static_cast<int>(heap_.size()) - 1;
  HeapUp(static_cast<int>(heap_.size()) - 1);
}

int Cdcl::HeapPop() {
  const int top = heap_[0];
  heapIndex_[top] = -1;
  const int last = heap_.back();
  heap_.pop_back();
  if (!heap_.empty()) {
    heap_[0] = last;
    heapIndex_[last] = 0;
    HeapDown(0);
  }
  return top;
}

void Cdcl::Bump(int v) {
  activity_[v] += activityIncrement_;
  if (activity_[v] > 1e100) {
    for (double& a : activity_) a *= 1e-100;
    activityIncrement_ *= 1e-100;
  }
  if (heapIndex_[v] >= 0) HeapUp(heapIndex_[v]);
}

int Cdcl::PickBranch() {
  while (!heap_.empty()) {
    const int v = HeapPop();
    if (VarValue(v) == 0) return v;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// The search.

bool Cdcl::SetStart(const SinglesGrid& start, std::uint64_t order) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    const Mask candidates = start.candidates[static_cast<std::size_t>(cell)];
    const bool placed = start.placed[static_cast<std::size_t>(cell)] >= 0;
    for (int s = 0; s < kSymbolCount; ++s) {
      const int v = VarOfCell(cell, s);
      if ((candidates >> s & 1) == 0) {
        Assign(NegLit(v), MakeReason(kNone, 0));
      } else if (placed) {
        Assign(PosLit(v), MakeReason(kNone, 0));
      } else if (order != 0) {
        // Scores far below one bump: they only break the ties among
        // variables no conflict has touched.
        activity_[v] = static_cast<double>(Mix(order, static_cast<std::uint64_t>(v)) >> 40) * 1e-12;
        HeapInsert(v);
      } else {
        heapIndex_[v] = static_cast<int>(heap_.size());
        heap_.push_back(v);  // all activities are 0: any order is a heap
      }
    }
  }
  // The singles have propagated every literal, but for the locked
  // candidates, which only changes trigger: every unit-symbol group is
  // looked at once.
  head_ = trail_.size();
  Falsified conflict;
  for (int unit = 0; unit < kUnitCount; ++unit) {
    for (int s = 0; s < kSymbolCount; ++s) {
      if (!LockedCandidates(UnitGroup(unit, s), KindOf(unit), IndexInKind(unit), s, conflict)) return false;
    }
  }
  return Propagate().kind == kNone;
}

// Each unassigned pair of a group with two members left, u and w (exactly
// one of them holds): u is assumed and propagated, then w. A failure makes
// the other one true; otherwise the literals both propagations made true
// hold whichever holds, and are fixed at level 0.
bool Cdcl::Probe() {
  assert(Level() == 0);
  std::vector<Lit>& implied = learnt_;  // scratch: no analysis runs meanwhile
  std::vector<std::uint8_t>& mark = probeMark_;
  for (int round = 0; round < kProbeRounds; ++round) {
    bool fixed = false;
    for (int g = 0; g < kGroups; ++g) {
      const Mask m = members_[g];
      if (m == 0 || SingleBit(m) || !SingleBit(WithoutLowest(m))) continue;
      const int pair[2] = {kGroupTables.MemberVar(g, LowestBit(m)), kGroupTables.MemberVar(g, LowestBit(WithoutLowest(m)))};
      if (VarValue(pair[0]) != 0 || VarValue(pair[1]) != 0) continue;
      implied.clear();
      int failed = -1;
      probing_ = true;
      for (int k = 0; k < 2 && failed < 0; ++k) {
        const std::size_t from = trail_.size() + 1;  // what the assumption implies
        trailLimits_.push_back(static_cast<int>(trail_.size()));
        Assign(PosLit(pair[k]), MakeReason(kNone, 0));
        if (Propagate().kind != kNone) {
          ++stats_->conflicts;
          failed = k;
        } else if (k == 0) {
          for (std::size_t i = from; i < trail_.size(); ++i) {
            implied.push_back(trail_[i]);
            mark[trail_[i]] = 1;
          }
        } else {
          // Keep the first propagation's literals that the second made true too.
          for (std::size_t i = from; i < trail_.size(); ++i) {
            if (mark[trail_[i]] == 1) mark[trail_[i]] = 2;
          }
          std::size_t j = 0;
          for (std::size_t i = 0; i < implied.size(); ++i) {
            const Lit l = implied[i];
            const bool both = mark[l] == 2;
            mark[l] = 0;
            if (both) implied[j++] = l;
          }
          implied.resize(j);
        }
        Backtrack(0);
      }
      probing_ = false;
      if (failed == 1) {
        for (const Lit l : implied) mark[l] = 0;  // the first propagation's, still marked
      }
      if (failed >= 0) implied.assign(1, NegLit(pair[failed]));
      for (const Lit l : implied) {
        if (Value(l) > 0) continue;
        if (Value(l) < 0) return false;
        Assign(l, MakeReason(kNone, 0));
        fixed = true;
        if (Propagate().kind != kNone) return false;
      }
    }
    if (!fixed) break;
  }
  return true;
}

void Cdcl::SetRestartUnit(std::uint64_t unit) {
  restartUnit_ = unit;
  lubyIndex_ = 0;
  restartAt_ = unit == 0 ? std::numeric_limits<std::uint64_t>::max() : conflicts_ + unit * Luby(lubyIndex_++);
}

void Cdcl::SetModeSwitching(std::uint64_t first) {
  modeStretch_ = first;
  modeSwitchAt_ = conflicts_ + first;
  stable_ = false;
  tiers_ = first != 0;
}

void Cdcl::SetSharing(ClauseSharing* sharing, std::uint64_t interval) {
  sharing_ = sharing;
  importInterval_ = interval;
  importAt_ = conflicts_ + interval;
}

bool Cdcl::Import(bool& stop) {
  importAt_ = conflicts_ + importInterval_;
  imports_.clear();
  if (!sharing_->Collect(conflicts_, imports_)) {
    stop = true;
    return true;
  }
  // Off level 0, a clause is watched by two unassigned literals; one that
  // is unit or false on the trail is left out (the trail is kept: a search
  // without restarts stays one); units are set at level 0.
  std::vector<Lit> lits;
  std::vector<Lit> units;
  for (std::size_t i = 0; i < imports_.size();) {
    const std::size_t size = imports_[i];
    const int lbd = static_cast<int>(imports_[i + 1]);
    const Lit* clause = &imports_[i + 2];
    i += 2 + size;
    // A clause true at level 0 is of no use; its literals false there go.
    lits.clear();
    bool satisfied = false;
    std::size_t open = 0;
    for (std::size_t j = 0; j < size && !satisfied; ++j) {
      const Lit l = clause[j];
      const bool fixed = Value(l) != 0 && level_[VarOf(l)] == 0;
      if (fixed && Value(l) > 0) satisfied = true;
      if (fixed) continue;
      lits.push_back(l);
      if (Value(l) == 0) std::swap(lits.back(), lits[open++]);
    }
    if (satisfied) continue;
    if (lits.empty()) return false;
    if (lits.size() == 1) {
      units.push_back(lits[0]);
    } else if (open >= 2) {
      const std::uint32_t c = AddClause(lits, true, std::min(lbd, static_cast<int>(lits.size())));
      ClauseHeader(c).activity = clauseIncrement_;
    }
  }
  if (!units.empty()) {
    Backtrack(0);
    for (const Lit l : units) {
      if (Value(l) < 0) return false;
      if (Value(l) == 0) Assign(l, MakeReason(kNone, 0));
    }
  }
  return true;
}

bool Cdcl::Interrupted() {
  if (limits_->conflicts != 0 && stats_->conflicts >= limits_->conflicts) return true;
  if (limits_->stop != nullptr && limits_->stop->load(std::memory_order_relaxed)) return true;
  if (stats_->conflicts - conflictsAtClock_ >= kClockConflicts) {
    conflictsAtClock_ = stats_->conflicts;
    const double now = Seconds();
    if (limits_->seconds > 0 && now >= limits_->seconds) return true;
    if (limits_->progress && now >= nextProgress_) {
      stats_->seconds = now;
      limits_->progress(*stats_);
      nextProgress_ = now + 0.1;
    }
  }
  return false;
}

Cdcl::Result Cdcl::Solve() {
  if (Interrupted()) return Result::Interrupted;
  int lbd = 0, backLevel = 0;
  for (;;) {
    const Falsified conflict = Propagate();
    if (conflict.kind != kNone) {
      ++stats_->conflicts;
      ++conflicts_;
      // Analysis resolves from a literal of the current level; a conflict
      // whose literals all lie lower is analysed from the level they reach.
      int conflictLevel = 0;
      ForConflictLits(conflict, [&](Lit q) { conflictLevel = std::max(conflictLevel, level_[VarOf(q)]); });
      if (conflictLevel == 0) return Result::Unsat;
      Backtrack(conflictLevel);
      Analyze(conflict, backLevel, lbd);
      Backtrack(backLevel);
      if (learnt_.size() == 1) {
        Assign(learnt_[0], MakeReason(kNone, 0));
      } else {
        const std::uint32_t c = AddClause(learnt_, true, lbd);
        ClauseHeader(c).activity = clauseIncrement_;
        Assign(learnt_[0], MakeReason(kClause, c));
      }
      if (sharing_ != nullptr) {
        if (sharing_->Wants(learnt_.size(), lbd)) sharing_->Learned(learnt_.data(), learnt_.size(), lbd, conflicts_);
        sharing_->Reached(conflicts_);
      }
      activityIncrement_ /= kVarDecay;
      clauseIncrement_ /= kClauseDecay;
      if (clauseIncrement_ > 1e20f) {
        for (std::uint32_t c : learnts_) ClauseHeader(c).activity *= 1e-20f;
        clauseIncrement_ *= 1e-20f;
      }
      if (Interrupted()) return Result::Interrupted;
      continue;
    }
    if (modeStretch_ != 0 && conflicts_ >= modeSwitchAt_) {
      // The end of a stretch: the next one is of the other kind, a focused
      // one beginning a pair twice as long, its restarts where the Luby
      // sequence stood.
      stable_ = !stable_;
      if (!stable_) {
        modeStretch_ *= 2;
        restartAt_ = restartUnit_ == 0 ? restartAt_ : conflicts_ + restartUnit_ * Luby(lubyIndex_++);
      }
      modeSwitchAt_ = conflicts_ + modeStretch_;
      if (stable_) {
        // A stable stretch starts from level 0, probed.
        Backtrack(0);
        if (!Probe()) return Result::Unsat;
        continue;
      }
    }
    const bool restart = !stable_ && conflicts_ >= restartAt_;
    if (restart) {
      restartAt_ = conflicts_ + restartUnit_ * Luby(lubyIndex_++);
      Backtrack(0);
    }
    if (sharing_ != nullptr && (restart || conflicts_ >= importAt_)) {
      bool stop = false;
      if (!Import(stop)) return Result::Unsat;
      if (stop) return Result::Interrupted;
      continue;  // the units taken in are propagated first
    }
    if (conflicts_ >= reduceAt_) {
      reduceStep_ = std::min(reduceStep_ + kReduceIncrement, kLongestReduce);
      reduceAt_ = conflicts_ + reduceStep_;
      ReduceLearnt();
    }
    const int v = PickBranch();
    if (v < 0) return Result::Sat;
    ++stats_->decisions;
    trailLimits_.push_back(static_cast<int>(trail_.size()));
    const std::uint8_t phase = targetSet_[v] != 0 ? target_[v] : phase_[v];
    Assign(phase != 0 ? PosLit(v) : NegLit(v), MakeReason(kNone, 0));
  }
}

Cells Cdcl::Model() const {
  Cells cells{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    for (int s = 0; s < kSymbolCount; ++s) {
      if (VarValue(VarOfCell(cell, s)) > 0) cells[static_cast<std::size_t>(cell)] = IndexSymbolChar(s);
    }
  }
  return cells;
}

bool Cdcl::Block(const Cells& solution) {
  Backtrack(0);
  std::vector<Lit> clause;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const int v = VarOfCell(cell, SymbolIndex(solution[static_cast<std::size_t>(cell)]) - 1);
    if (VarValue(v) == 0) clause.push_back(NegLit(v));
  }
  if (clause.empty()) return false;
  if (clause.size() == 1) {
    Assign(clause[0], MakeReason(kNone, 0));
  } else {
    AddClause(clause, false, 0);
  }
  return true;
}

}  // namespace mosalix::search
