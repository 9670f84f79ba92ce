#include "cadical_search.h"

#include <cadical.hpp>

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>
#include <vector>

#include "cnf.h"
#include "symbols.h"

namespace mosalix::search {
namespace {

// The most clauses a CNF handed to the library may have (Fits).
constexpr long kMostClauses = 400000;

// The cells that singles placed, as givens.
Cells Placed(const SinglesGrid& start) {
  Cells cells{};
  for (int i = 0; i < kCellCount; ++i) {
    if (start.placed[i] >= 0) cells[i] = IndexSymbolChar(start.placed[i]);
  }
  return cells;
}

}  // namespace

bool CadicalSearch::Fits(const SinglesGrid& start) { return CnfClauses(Placed(start), CnfForm::Pruned) <= kMostClauses; }

// The library calls back into these: the learner for every clause learned
// (counted, not kept), the terminator often while it searches.
struct CadicalSearch::Hooks : CaDiCaL::Learner, CaDiCaL::Terminator {
  CadicalSearch* owner = nullptr;
  std::uint64_t learned = 0;
  bool halted = false;  // the stop flag or the clock ended the call
  unsigned calls = 0;

  bool learning(int) override {
    ++learned;
    return false;
  }
  void learn(int) override {}
  bool terminate() override {
    const Limits& limits = *owner->limits_;
    if (limits.stop != nullptr && limits.stop->load(std::memory_order_relaxed)) return halted = true;
    if (limits.seconds > 0 && (++calls & 63) == 0) {
      const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - owner->clock_).count();
      if (now >= limits.seconds) return halted = true;
    }
    return false;
  }
};

CadicalSearch::CadicalSearch(const SinglesGrid& start, const Limits* limits, Stats* stats,
                             std::chrono::steady_clock::time_point clock)
    : start_(Placed(start)), limits_(limits), stats_(stats), clock_(clock), hooks_(std::make_unique<Hooks>()),
      solver_(std::make_unique<CaDiCaL::Solver>()) {
  hooks_->owner = this;
  AddCnf(start_, CnfForm::Pruned, [this](int lit) { solver_->add(lit); });
  solver_->connect_learner(hooks_.get());
  solver_->connect_terminator(hooks_.get());
}

CadicalSearch::~CadicalSearch() {
  solver_->disconnect_learner();
  solver_->disconnect_terminator();
}

CadicalSearch::Result CadicalSearch::Solve() {
  std::uint64_t room = UINT64_MAX;
  if (limits_->conflicts != 0) {
    if (stats_->conflicts >= limits_->conflicts) return Result::Interrupted;
    room = limits_->conflicts - stats_->conflicts;
  }
  if (room <= static_cast<std::uint64_t>(INT_MAX)) solver_->limit("conflicts", static_cast<int>(room));
  hooks_->halted = false;
  hooks_->learned = 0;
  const int result = solver_->solve();
  if (result == 0 && !hooks_->halted && limits_->conflicts != 0) {
    stats_->conflicts = limits_->conflicts;  // the round's budget is spent
  } else {
    stats_->conflicts += std::min(hooks_->learned, room);
  }
  if (result == 10) return Result::Sat;
  if (result == 20) return Result::Unsat;
  return Result::Interrupted;
}

Cells CadicalSearch::Model() const {
  // The variables of cells and symbols that the pruned CNF leaves out are
  // unknown to the library, which must not be asked for them.
  std::vector<int> literals;
  const int known = std::min(kCnfVariables, solver_->vars());
  for (int v = 1; v <= known; ++v) {
    if (solver_->val(v) > 0) literals.push_back(v);
  }
  return DecodeModel(literals, start_).value_or(Cells{});
}

bool CadicalSearch::Block(const Cells& solution) {
  const Clause clause = BlockingClause(start_, solution);
  if (clause.empty()) return false;
  for (const int lit : clause) solver_->add(lit);
  solver_->add(0);
  return true;
}

}  // namespace mosalix::search
