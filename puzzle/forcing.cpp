#include "forcing.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "search.h"

namespace mosalix::puzzle {
namespace {

constexpr int kKeys = kCellCount * kSymbolCount;
int Key(int cell, int s) { return cell * kSymbolCount + s; }

struct State {
  std::array<Mask, kCellCount> cand;
  std::array<std::int8_t, kCellCount> value;
  std::array<std::array<Mask, kSymbolCount>, kUnitCount> where;
  std::array<Mask, kUnitCount> placed;
  // The symbols whose places in the unit changed since locked candidates
  // last looked at them there: only those can lock anew.
  std::array<Mask, kUnitCount> dirty;
};

// A node of the graph of what follows from an assumption.
struct Fact {
  enum Kind : std::uint8_t { Assume, Naked, Hidden, Locked, Nested, Contradiction } kind = Assume;
  std::int16_t cell = -1;   // the cell placed, assumed or struck (Nested); the empty cell of a contradiction or -1
  std::int8_t symbol = -1;  // the symbol placed, assumed or struck; of a contradiction in a unit
  std::int16_t unit = -1;   // Hidden: its unit; Locked: the unit whose places lock; Contradiction: its unit or -1
  int parentBegin = 0, parentEnd = 0;  // into parents_
  int struckBegin = 0, struckEnd = 0;  // Locked: the cells struck, into struck_
  int inner = -1;                      // Nested: the chain of its contradiction, into inner_
  int depth = 0;
};

// The facts that follow from assumptions on one board, with their reasons.
class Propagator {
 public:
  Propagator(const Board& board, bool locked, const std::atomic<bool>* stop) : locked_(locked), stop_(stop) {
    for (int cell = 0; cell < kCellCount; ++cell) {
      base_.cand[cell] = board.Candidates(cell);
      base_.value[cell] = static_cast<std::int8_t>(board.Value(cell));
    }
    for (int u = 0; u < kUnitCount; ++u) {
      base_.placed[u] = 0;
      base_.dirty[u] = kFullMask;
      for (int s = 0; s < kSymbolCount; ++s) base_.where[u][s] = board.Places(u, s);
      for (const int cell : UnitCells(u)) {
        if (base_.value[cell] >= 0) base_.placed[u] |= Bit(base_.value[cell]);
      }
    }
    cause_.assign(kKeys, -1);
    placedBy_.assign(kCellCount, -1);
  }

  const State& Base() const { return base_; }
  const State& Current() const { return cur_; }
  const std::vector<Fact>& Facts() const { return facts_; }
  const std::vector<int>& Parents() const { return parents_; }
  const std::vector<std::int16_t>& StruckCells() const { return struck_; }
  int CauseOf(int cell, int s) const { return cause_[static_cast<std::size_t>(Key(cell, s))]; }
  int PlacerOf(int cell) const { return placedBy_[static_cast<std::size_t>(cell)]; }
  bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  // From the board, assumes `cell` = s and follows it with `depth` levels
  // of nested assumptions (on cells of two candidates only when `bivalue`).
  // The contradiction's fact, or -1 when none is reached.
  int Run(int cell, int s, int depth = 0, bool bivalue = false) {
    Undo(0);
    cur_ = base_;
    facts_.clear();
    parents_.clear();
    struck_.clear();
    inner_.clear();
    contradiction_ = -1;
    Assume(cell, s);
    Follow(depth, bivalue);
    return contradiction_;
  }

  // The keys removed (Key(cell, s)) and the cells placed (kKeys + Key(cell,
  // s)) by the last run, sorted, each with the depth of the fact behind it.
  void Results(std::vector<std::uint32_t>& keys, std::vector<std::uint16_t>& depths) const {
    keys.clear();
    depths.clear();
    std::vector<std::pair<std::uint32_t, std::uint16_t>> all;
    for (const auto& [index, old] : trail_) {
      (void)old;
      const int fact = index < kKeys ? cause_[static_cast<std::size_t>(index)] : placedBy_[static_cast<std::size_t>(index - kKeys)];
      if (fact < 0) continue;
      const int key = index < kKeys ? index : kKeys + Key(index - kKeys, facts_[static_cast<std::size_t>(fact)].symbol);
      all.emplace_back(static_cast<std::uint32_t>(key), static_cast<std::uint16_t>(std::min(facts_[static_cast<std::size_t>(fact)].depth, 65535)));
    }
    std::sort(all.begin(), all.end());
    for (const auto& [key, depth] : all) {
      if (!keys.empty() && keys.back() == key) continue;
      keys.push_back(key);
      depths.push_back(depth);
    }
  }

  // The chain of the facts `ids` (in order), less assumptions and
  // contradictions, for branch `branch`; a nested strike's `inner` is its
  // index in Inner().
  void Links(const std::vector<int>& ids, int branch, std::vector<ChainNode>& out) const {
    for (const int id : ids) {
      const Fact& f = facts_[static_cast<std::size_t>(id)];
      switch (f.kind) {
        case Fact::Assume:
        case Fact::Contradiction: break;
        case Fact::Naked:
        case Fact::Hidden: out.push_back({f.cell, f.symbol, f.unit, false, ChainRole::Placed, branch}); break;
        case Fact::Locked:
          for (int i = f.struckBegin; i < f.struckEnd; ++i) {
            out.push_back({struck_[static_cast<std::size_t>(i)], f.symbol, f.unit, false, ChainRole::Struck, branch});
          }
          break;
        case Fact::Nested: {
          ChainNode node{f.cell, f.symbol, -1, false, ChainRole::Nested, branch};
          node.inner = f.inner;
          out.push_back(node);
          break;
        }
      }
    }
  }
  // The nodes of a contradiction: the empty cell, or the cells where the
  // symbol could go in the unit.
  void ContradictionNodes(int fact, std::vector<ChainNode>& out) const {
    const Fact& f = facts_[static_cast<std::size_t>(fact)];
    if (f.cell >= 0) {
      out.push_back({f.cell, -1, -1, false, ChainRole::Contradiction, 0});
      return;
    }
    for (const int pos : SetBits(base_.where[f.unit][f.symbol])) {
      out.push_back({UnitCell(f.unit, pos), f.symbol, f.unit, false, ChainRole::Contradiction, 0});
    }
  }
  // The whole chain from the assumption `assumption` to `contradiction`,
  // over the facts from `from` on.
  std::vector<ChainNode> Chain(int assumption, int contradiction, int from = 0) const {
    const Fact& a = facts_[static_cast<std::size_t>(assumption)];
    std::vector<ChainNode> chain{{a.cell, a.symbol, -1, false, ChainRole::Assumption, 0}};
    std::vector<int> ids;
    for (const int f : Ancestors(contradiction, from)) {
      if (f >= from) ids.push_back(f);
    }
    Links(ids, 0, chain);
    ContradictionNodes(contradiction, chain);
    return chain;
  }
  const std::vector<ChainNode>& Inner(int index) const { return inner_[static_cast<std::size_t>(index)]; }
  // The facts that `fact` came from, itself included, in the order they came.
  std::vector<int> Ancestors(int fact, int from = 0) const {
    std::vector<char> seen(facts_.size(), 0);
    std::vector<int> stack{fact}, out;
    seen[static_cast<std::size_t>(fact)] = 1;
    while (!stack.empty()) {
      const int f = stack.back();
      stack.pop_back();
      out.push_back(f);
      if (f < from) continue;
      const Fact& x = facts_[static_cast<std::size_t>(f)];
      for (int i = x.parentBegin; i < x.parentEnd; ++i) {
        const int p = parents_[static_cast<std::size_t>(i)];
        if (!seen[static_cast<std::size_t>(p)]) {
          seen[static_cast<std::size_t>(p)] = 1;
          stack.push_back(p);
        }
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  void SetCause(int index, int fact) {
    int& slot = index < kKeys ? cause_[static_cast<std::size_t>(index)] : placedBy_[static_cast<std::size_t>(index - kKeys)];
    trail_.emplace_back(index, slot);
    slot = fact;
  }
  void Undo(std::size_t mark) {
    while (trail_.size() > mark) {
      const auto [index, old] = trail_.back();
      trail_.pop_back();
      (index < kKeys ? cause_[static_cast<std::size_t>(index)] : placedBy_[static_cast<std::size_t>(index - kKeys)]) = old;
    }
  }

  int NewFact(Fact::Kind kind, int cell, int s, int unit) {
    Fact f;
    f.kind = kind;
    f.cell = static_cast<std::int16_t>(cell);
    f.symbol = static_cast<std::int8_t>(s);
    f.unit = static_cast<std::int16_t>(unit);
    f.parentBegin = f.parentEnd = static_cast<int>(parents_.size());
    f.struckBegin = f.struckEnd = static_cast<int>(struck_.size());
    facts_.push_back(f);
    return static_cast<int>(facts_.size()) - 1;
  }
  void AddParent(int fact, int parent) {
    if (parent < 0) return;
    Fact& f = facts_[static_cast<std::size_t>(fact)];
    for (int i = f.parentBegin; i < f.parentEnd; ++i) {
      if (parents_[static_cast<std::size_t>(i)] == parent) return;
    }
    parents_.push_back(parent);
    f.parentEnd = static_cast<int>(parents_.size());
    f.depth = std::max(f.depth, facts_[static_cast<std::size_t>(parent)].depth + 1);
  }
  // The causes of the removal of s from the positions `positions` of `unit`.
  void AddPlaceCauses(int fact, int unit, Mask positions, int s) {
    for (const int p : SetBits(positions)) AddParent(fact, CauseOf(UnitCell(unit, p), s));
  }

  // A cell left without candidate.
  void EmptyCell(int cell) {
    if (contradiction_ >= 0) return;
    contradiction_ = NewFact(Fact::Contradiction, cell, -1, -1);
    for (const int t : SetBits(base_.cand[cell])) AddParent(contradiction_, CauseOf(cell, t));
  }
  // A symbol left without a place in a unit.
  void NoPlace(int unit, int s) {
    if (contradiction_ >= 0) return;
    contradiction_ = NewFact(Fact::Contradiction, -1, s, unit);
    AddPlaceCauses(contradiction_, unit, base_.where[unit][s], s);
  }

  void Remove(int cell, int t, int fact) {
    if (!HasBit(cur_.cand[cell], t)) return;
    cur_.cand[cell] &= ~Bit(t);
    SetCause(Key(cell, t), fact);
    if (cur_.value[cell] < 0) {
      if (cur_.cand[cell] == 0) return EmptyCell(cell);
      if (SingleBit(cur_.cand[cell])) queue_.push_back(cell);
    }
    const auto& units = CellUnits(cell);
    const auto& positions = CellPositions(cell);
    for (int k = 0; k < kUnitKindCount; ++k) {
      const int u = units[k];
      Mask& w = cur_.where[u][t];
      w &= ~Bit(positions[k]);
      cur_.dirty[u] |= Bit(t);
      if (HasBit(cur_.placed[u], t)) continue;
      if (w == 0) return NoPlace(u, t);
      if (SingleBit(w)) queue_.push_back(kCellCount + u * kSymbolCount + t);
    }
  }

  void Place(int cell, int v, int fact) {
    cur_.value[cell] = static_cast<std::int8_t>(v);
    SetCause(kKeys + cell, fact);
    for (const int u : CellUnits(cell)) {
      cur_.placed[u] |= Bit(v);
      cur_.where[u][v] = 0;
    }
    for (const int t : SetBits(cur_.cand[cell] & ~Bit(v))) {
      Remove(cell, t, fact);
      if (contradiction_ >= 0) return;
    }
    cur_.cand[cell] = 0;
    for (const int peer : CellPeers(cell)) {
      if (!HasBit(cur_.cand[peer], v)) continue;
      Remove(peer, v, fact);
      if (contradiction_ >= 0) return;
    }
  }

  void Assume(int cell, int s) {
    const int fact = NewFact(Fact::Assume, cell, s, -1);
    Place(cell, s, fact);
  }

  // The singles queued, first found first placed, until none is left.
  void Singles() {
    for (std::size_t head = 0; head < queue_.size() && contradiction_ < 0; ++head) {
      const int entry = queue_[head];
      if (entry < kCellCount) {
        const int cell = entry;
        if (cur_.value[cell] >= 0 || !SingleBit(cur_.cand[cell])) continue;
        const int v = LowestBit(cur_.cand[cell]);
        const int fact = NewFact(Fact::Naked, cell, v, -1);
        for (const int t : SetBits(base_.cand[cell] & ~Bit(v))) AddParent(fact, CauseOf(cell, t));
        Place(cell, v, fact);
      } else {
        const int u = (entry - kCellCount) / kSymbolCount, s = (entry - kCellCount) % kSymbolCount;
        const Mask w = cur_.where[u][s];
        if (HasBit(cur_.placed[u], s) || !SingleBit(w)) continue;
        const int cell = UnitCell(u, LowestBit(w));
        if (cur_.value[cell] >= 0) continue;
        const int fact = NewFact(Fact::Hidden, cell, s, u);
        AddPlaceCauses(fact, u, base_.where[u][s] & ~w, s);
        Place(cell, s, fact);
      }
    }
    queue_.clear();
  }

  // Strikes s from `targets` (positions of `unit`) by locked candidates in `lock`.
  void StrikeLocked(int lock, int s, int unit, Mask targets) {
    const int fact = NewFact(Fact::Locked, -1, s, lock);
    AddPlaceCauses(fact, lock, base_.where[lock][s] & ~cur_.where[lock][s], s);
    std::vector<int> cells;
    for (const int p : SetBits(targets)) cells.push_back(UnitCell(unit, p));
    for (const int cell : cells) struck_.push_back(static_cast<std::int16_t>(cell));
    facts_[static_cast<std::size_t>(fact)].struckEnd = static_cast<int>(struck_.size());
    for (const int cell : cells) {
      Remove(cell, s, fact);
      if (contradiction_ >= 0) return;
    }
  }

  // One application of locked candidates, pointing first: false when none
  // strikes. Only the symbols whose places changed in a unit are looked at
  // there: places that did not change lock nothing new (what they locked
  // was struck when they last changed, and targets only shrink).
  bool LockedOnce() {
    for (int b = 0; b < kSide; ++b) {
      const int box = UnitOf(UnitKind::Box, b);
      for (Mask todo = cur_.dirty[box] & ~cur_.placed[box]; todo != 0; todo &= todo - 1) {
        const int s = LowestBit(todo);
        cur_.dirty[box] &= ~Bit(s);
        const Mask w = cur_.where[box][s];
        if (w == 0) continue;
        for (int i = 0; i < kBoxSide; ++i) {
          if ((w & ~BoxRowMask(i)) == 0) {
            const int row = UnitOf(UnitKind::Row, (b / kBoxSide) * kBoxSide + i);
            const Mask targets = cur_.where[row][s] & ~SegmentMask(SegmentAtBox(UnitKind::Row, b));
            if (targets != 0) return StrikeLocked(box, s, row, targets), true;
          }
          if ((w & ~BoxColumnMask(i)) == 0) {
            const int column = UnitOf(UnitKind::Column, (b % kBoxSide) * kBoxSide + i);
            const Mask targets = cur_.where[column][s] & ~SegmentMask(SegmentAtBox(UnitKind::Column, b));
            if (targets != 0) return StrikeLocked(box, s, column, targets), true;
          }
        }
      }
    }
    for (const UnitKind kind : {UnitKind::Row, UnitKind::Column}) {
      for (int index = 0; index < kSide; ++index) {
        const int line = UnitOf(kind, index);
        for (Mask todo = cur_.dirty[line] & ~cur_.placed[line]; todo != 0; todo &= todo - 1) {
          const int s = LowestBit(todo);
          cur_.dirty[line] &= ~Bit(s);
          const Mask w = cur_.where[line][s];
          if (w == 0) continue;
          for (int k = 0; k < kBoxSide; ++k) {
            if ((w & ~SegmentMask(k)) != 0) continue;
            const int box = UnitOf(UnitKind::Box, BoxAtSegment(kind, index, k));
            const Mask targets = cur_.where[box][s] & ~LineInBox(kind, index);
            if (targets != 0) return StrikeLocked(line, s, box, targets), true;
          }
        }
      }
    }
    return false;
  }

  // One candidate struck because its own assumption, followed at depth - 1,
  // leads to a contradiction: false when none is.
  bool NestedOnce(int depth, bool bivalue) {
    std::vector<int> cells;
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int n = BitCount(cur_.cand[cell]);
      if (cur_.value[cell] < 0 && n >= 2 && (!bivalue || n == 2)) cells.push_back(cell);
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [&](int a, int b) { return BitCount(cur_.cand[a]) < BitCount(cur_.cand[b]); });
    const auto saved = std::make_unique<State>(cur_);
    const std::size_t facts = facts_.size(), parents = parents_.size(), struck = struck_.size(), trail = trail_.size();
    for (const int cell : cells) {
      for (const int s : SetBits(saved->cand[cell])) {
        if (Stopped()) return false;
        Assume(cell, s);
        Follow(depth - 1, bivalue);
        std::vector<int> outer;
        int inner = -1;
        if (contradiction_ >= 0) {
          for (const int f : Ancestors(contradiction_, static_cast<int>(facts))) {
            if (f < static_cast<int>(facts)) outer.push_back(f);
          }
          inner_.push_back(Chain(static_cast<int>(facts), contradiction_, static_cast<int>(facts)));
          inner = static_cast<int>(inner_.size()) - 1;
        }
        const bool found = contradiction_ >= 0;
        cur_ = *saved;
        Undo(trail);
        facts_.resize(facts);
        parents_.resize(parents);
        struck_.resize(struck);
        queue_.clear();
        contradiction_ = -1;
        if (found) {
          const int fact = NewFact(Fact::Nested, cell, s, -1);
          facts_[static_cast<std::size_t>(fact)].inner = inner;
          for (const int f : outer) AddParent(fact, f);
          Remove(cell, s, fact);
          return true;
        }
      }
    }
    return false;
  }

  // Singles, then locked candidates, then nested assumptions, the easier
  // first again after each, until none applies or a contradiction.
  void Follow(int depth, bool bivalue) {
    for (;;) {
      Singles();
      if (contradiction_ >= 0) return;
      if ((locked_ || depth > 0) && LockedOnce()) continue;
      if (contradiction_ >= 0) return;
      if (depth > 0 && NestedOnce(depth, bivalue)) continue;
      return;
    }
  }

  bool locked_;
  const std::atomic<bool>* stop_;
  State base_{};
  State cur_{};
  std::vector<Fact> facts_;
  std::vector<int> parents_;
  std::vector<std::int16_t> struck_;
  std::vector<int> cause_;     // [Key(cell, s)]: the fact that removed s from cell, -1
  std::vector<int> placedBy_;  // [cell]: the fact that placed it, -1
  std::vector<std::vector<ChainNode>> inner_;  // the chains of nested strikes (Fact::inner)
  std::vector<std::pair<int, int>> trail_;  // (index, old) of cause_ (index < kKeys), placedBy_ (kKeys + cell)
  std::vector<int> queue_;  // cells (naked), kCellCount + unit * 36 + s (hidden)
  int contradiction_ = -1;
};

// The candidates of the board in cell order, then symbol order.
std::vector<std::pair<int, int>> Assumptions(const Board& board) {
  std::vector<std::pair<int, int>> all;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (board.Value(cell) >= 0) continue;
    for (const int s : SetBits(board.Candidates(cell))) all.emplace_back(cell, s);
  }
  return all;
}

int Threads(const ForcingOptions& options, std::size_t work) {
  int threads = options.threads > 0 ? options.threads : std::min(8, search::UsableCores());
  return static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(threads), work / 16)));
}

// Calls job(propagator, i) for every i < n, on `threads` threads, each with
// a propagator of its own.
// The calling thread tells options.progress (technique, depth) how far the
// work has gone.
template <typename Job>
void Split(const Board& board, bool locked, const ForcingOptions& options, std::size_t n, Technique technique, int depth,
           Job job) {
  const int threads = Threads(options, n);
  std::atomic<std::size_t> next{0};
  auto work = [&](bool caller) {
    Propagator propagator(board, locked, options.stop);
    for (std::size_t i = next++; i < n; i = next++) {
      if (propagator.Stopped()) return;
      if (caller && options.progress && i % 16 == 0) options.progress(technique, depth, static_cast<int>(i), static_cast<int>(n));
      job(propagator, i);
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, false);
  work(true);
  for (std::thread& t : pool) t.join();
}

// Copies the chain of a nested strike, and those it refers to, into
// step.nested: its index there.
int CopyInner(const Propagator& p, int index, Step& step) {
  std::vector<ChainNode> chain = p.Inner(index);
  for (ChainNode& node : chain) {
    if (node.inner >= 0) node.inner = CopyInner(p, node.inner, step);
  }
  step.nested.push_back(std::move(chain));
  return static_cast<int>(step.nested.size()) - 1;
}

// Adds `nodes` to the step's chain, their cells to its pattern.
void AddNodes(const Propagator& p, std::vector<ChainNode> nodes, Step& step) {
  for (ChainNode& node : nodes) {
    if (node.inner >= 0) node.inner = CopyInner(p, node.inner, step);
    if (node.role == ChainRole::Contradiction && node.symbol < 0) {
      step.AddPattern(node.cell, p.Base().cand[node.cell]);
    } else if (node.role != ChainRole::Assumption) {
      step.AddPattern(node.cell, Bit(node.symbol));
    }
    step.chain.push_back(node);
  }
}

// The chain nodes of `facts` (ancestors of a contradiction or a result, in
// order), less the assumption, for branch `branch`, added to the step.
void AddLinks(const Propagator& p, const std::vector<int>& facts, int branch, Step& step) {
  std::vector<ChainNode> nodes;
  p.Links(facts, branch, nodes);
  AddNodes(p, std::move(nodes), step);
}

// The step of a contradiction reached by `p` from `cell` = s (its fact 0).
Step ContradictionStep(const Propagator& p, int contradiction, Technique technique, int cell, int s) {
  Step step;
  step.technique = technique;
  step.symbols = Bit(s);
  AddNodes(p, p.Chain(0, contradiction), step);
  const Fact& f = p.Facts()[static_cast<std::size_t>(contradiction)];
  if (f.cell < 0) step.units.push_back(f.unit);
  step.AddStrike(cell, Bit(s));
  return step;
}

// The branches' results of a survey: for assumption i, the keys it removes
// or places (Propagator::Results), or `contradiction` with its length.
struct Branch {
  std::vector<std::uint32_t> keys;
  std::vector<std::uint16_t> depths;
  int contradiction = -1;  // the number of facts of its chain, -1 for none
};

// The facts common to every branch of a set (sorted keys, with the summed depths).
void Common(const std::vector<const Branch*>& branches, std::vector<std::uint32_t>& keys, std::vector<int>& cost) {
  keys = branches[0]->keys;
  cost.assign(branches[0]->depths.begin(), branches[0]->depths.end());
  for (std::size_t b = 1; b < branches.size() && !keys.empty(); ++b) {
    const Branch& other = *branches[b];
    std::size_t out = 0, j = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      while (j < other.keys.size() && other.keys[j] < keys[i]) ++j;
      if (j < other.keys.size() && other.keys[j] == keys[i]) {
        keys[out] = keys[i];
        cost[out++] = cost[i] + other.depths[j];
      }
    }
    keys.resize(out);
    cost.resize(out);
  }
}

struct Verity {
  int cost = -1;
  std::vector<std::pair<int, int>> assumptions;  // the branches
  int unit = -1;                                 // a unit's places, or -1 for a cell's candidates
  std::uint32_t key = 0;                         // the result
};

}  // namespace

std::optional<Step> FindForcingChain(const Board& board, bool locked, const ForcingOptions& options) {
  if (board.Broken() || board.EmptyCells() == 0) return std::nullopt;
  const std::vector<std::pair<int, int>> all = Assumptions(board);
  std::vector<Branch> branches(all.size());
  Split(board, locked, options, all.size(), locked ? Technique::ContradictionChainLocked : Technique::ContradictionChain, 0,
        [&](Propagator& p, std::size_t i) {
    const int contradiction = p.Run(all[i].first, all[i].second);
    if (contradiction >= 0) {
      branches[i].contradiction = static_cast<int>(p.Ancestors(contradiction).size());
    } else {
      p.Results(branches[i].keys, branches[i].depths);
    }
  });
  if (options.stop != nullptr && options.stop->load()) return std::nullopt;

  // The contradiction of fewest facts.
  std::size_t best = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (branches[i].contradiction >= 0 && (best == all.size() || branches[i].contradiction < branches[best].contradiction)) best = i;
  }
  Propagator p(board, locked, options.stop);
  if (best < all.size()) {
    const auto [cell, s] = all[best];
    const int contradiction = p.Run(cell, s);
    return ContradictionStep(p, contradiction, locked ? Technique::ContradictionChainLocked : Technique::ContradictionChain,
                             cell, s);
  }

  // The verity of least summed depth: the candidates of a cell, then the
  // places of a symbol in a unit.
  std::vector<int> index(kKeys, -1);
  for (std::size_t i = 0; i < all.size(); ++i) index[static_cast<std::size_t>(Key(all[i].first, all[i].second))] = static_cast<int>(i);
  Verity found;
  std::vector<std::uint32_t> keys;
  std::vector<int> cost;
  auto consider = [&](const std::vector<std::pair<int, int>>& set, int unit) {
    std::vector<const Branch*> of;
    for (const auto& [cell, s] : set) of.push_back(&branches[static_cast<std::size_t>(index[static_cast<std::size_t>(Key(cell, s))])]);
    Common(of, keys, cost);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // A placement says more than the eliminations it makes, and is taken for them.
      const bool placement = keys[k] >= static_cast<std::uint32_t>(kKeys);
      if (!placement) {
        const int cell = static_cast<int>(keys[k]) / kSymbolCount;
        bool placedToo = false;
        for (std::size_t j = k + 1; j < keys.size() && !placedToo; ++j) {
          placedToo = keys[j] >= static_cast<std::uint32_t>(kKeys) && static_cast<int>(keys[j] - kKeys) / kSymbolCount == cell;
        }
        if (placedToo) continue;
      }
      const int c = cost[k] + static_cast<int>(set.size());
      if (found.cost < 0 || c < found.cost) found = Verity{c, set, unit, keys[k]};
    }
  };
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (board.Value(cell) >= 0) continue;
    std::vector<std::pair<int, int>> set;
    for (const int s : SetBits(board.Candidates(cell))) set.emplace_back(cell, s);
    consider(set, -1);
  }
  for (int u = 0; u < kUnitCount; ++u) {
    for (int s = 0; s < kSymbolCount; ++s) {
      const Mask w = board.Places(u, s);
      if (BitCount(w) < 2) continue;
      std::vector<std::pair<int, int>> set;
      for (const int pos : SetBits(w)) set.emplace_back(UnitCell(u, pos), s);
      consider(set, u);
    }
  }
  if (found.cost < 0) return std::nullopt;

  Step step;
  step.technique = locked ? Technique::VerityChainLocked : Technique::VerityChain;
  const bool placement = found.key >= static_cast<std::uint32_t>(kKeys);
  const int key = static_cast<int>(placement ? found.key - kKeys : found.key);
  const int cell = key / kSymbolCount, s = key % kSymbolCount;
  step.symbols = found.unit >= 0 ? Bit(found.assumptions.front().second) : Bit(s);
  if (found.unit >= 0) step.units.push_back(found.unit);
  for (std::size_t b = 0; b < found.assumptions.size(); ++b) {
    const auto [ac, as] = found.assumptions[b];
    p.Run(ac, as);
    step.chain.push_back({ac, as, -1, false, ChainRole::Assumption, static_cast<int>(b)});
    step.AddPattern(ac, Bit(as));
    const int fact = placement ? p.PlacerOf(cell) : p.CauseOf(cell, s);
    AddLinks(p, p.Ancestors(fact), static_cast<int>(b), step);
  }
  step.chain.push_back({cell, s, -1, false, ChainRole::Result, 0});
  if (placement) {
    step.AddPlacement(cell, s);
  } else {
    step.AddStrike(cell, Bit(s));
  }
  return step;
}

std::optional<Step> FindDynamicChain(const Board& board, const ForcingOptions& options) {
  if (board.Broken() || board.EmptyCells() == 0) return std::nullopt;
  std::vector<std::pair<int, int>> all = Assumptions(board);
  // Cells of fewest candidates first: their assumptions are the likeliest wrong.
  std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) {
    return BitCount(board.Candidates(a.first)) < BitCount(board.Candidates(b.first));
  });
  // Bounded: the last depth is complete (forcing.h).
  const int last = options.maxDepth > 0 ? std::min(options.maxDepth, board.EmptyCells()) : board.EmptyCells();
  for (int depth = 1; depth <= last; ++depth) {
    for (const bool bivalue : {true, false}) {
      // The first assumption in order that contradicts: each thread takes
      // the next in order and none goes past one already found. (The
      // shortest of the first few found was tried: it strikes less, and
      // makes more dynamic steps in all; bench/NOTES.md.)
      std::atomic<std::size_t> first{all.size()};
      Split(board, true, options, all.size(), Technique::DynamicChain, depth, [&](Propagator& p, std::size_t i) {
        if (i > first.load()) return;
        if (p.Run(all[i].first, all[i].second, depth, bivalue) < 0) return;
        std::size_t seen = first.load();
        while (i < seen && !first.compare_exchange_weak(seen, i)) {
        }
      });
      if (options.stop != nullptr && options.stop->load()) return std::nullopt;
      const std::size_t i = first.load();
      if (i == all.size()) continue;
      Propagator p(board, true, options.stop);
      const int contradiction = p.Run(all[i].first, all[i].second, depth, bivalue);
      Step step = ContradictionStep(p, contradiction, Technique::DynamicChain, all[i].first, all[i].second);
      step.depth = depth;
      return step;
    }
  }
  return std::nullopt;
}

std::optional<Step> FindChainStep(const Board& board, const ForcingOptions& options) {
  if (auto step = FindForcingChain(board, false, options)) return step;
  if (auto step = FindForcingChain(board, true, options)) return step;
  return FindDynamicChain(board, options);
}

}  // namespace mosalix::puzzle
