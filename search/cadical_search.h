// One search of the portfolio run by Debian's CaDiCaL library, with the same
// steps as Cdcl: Solve within the limits, Model, Block. It is handed the
// pruned CNF (cnf.h) of the singles' fixpoint, whose placed cells stand as
// givens; it proves grids without solution, and uniqueness, in fewer
// conflicts than our search on some near-minimal grids, which its inprocessing
// (clause vivification, subsumption, probing) shortens.
//
// Conflicts are counted as the clauses it learns (one per conflict), and a
// round that the conflict limit ends counts as the whole budget spent, so
// that the rounds, and the answer, depend on counts alone, as Cdcl's.
#pragma once

#include <chrono>
#include <memory>

#include "search.h"
#include "singles.h"

namespace CaDiCaL {
class Solver;
}

namespace mosalix::search {

class CadicalSearch {
 public:
  enum class Result { Sat, Unsat, Interrupted };

  // Whether the CNF of `start` is small enough for the library: about 20 MiB
  // for a near-minimal puzzle's 70,000 clauses, 55 MiB for the 385,000 of a
  // grid with 30 % of its cells given, 420 MiB for a nearly empty grid's
  // 2.7 million. Larger ones are left to our search, whose memory does not
  // grow with the clauses (it holds the groups, not their pairs).
  static bool Fits(const SinglesGrid& start);

  // A search of the grid at `start` under `limits` (the conflict budget is
  // the total up to the end of the current round), counting into `stats`,
  // its clock started at `clock`. All three outlive the search.
  CadicalSearch(const SinglesGrid& start, const Limits* limits, Stats* stats,
                std::chrono::steady_clock::time_point clock);
  ~CadicalSearch();
  CadicalSearch(const CadicalSearch&) = delete;
  CadicalSearch& operator=(const CadicalSearch&) = delete;

  // Searches on from where it stopped: Sat, Unsat, or Interrupted by the
  // conflict budget, the clock or the stop flag.
  Result Solve();
  // The grid of the solution found (after Sat); empty cells where the model
  // does not describe one (the caller's validator then refuses it).
  Cells Model() const;
  // Excludes `solution`: some cell that the start leaves open must hold
  // another symbol. False when the start leaves none open.
  bool Block(const Cells& solution);

 private:
  struct Hooks;
  Cells start_{};  // the givens of the CNF: the cells that singles placed
  const Limits* limits_;
  Stats* stats_;
  std::chrono::steady_clock::time_point clock_;
  std::unique_ptr<Hooks> hooks_;
  std::unique_ptr<CaDiCaL::Solver> solver_;
};

}  // namespace mosalix::search
