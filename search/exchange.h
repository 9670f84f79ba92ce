// The short learned clauses and units that the searches of a portfolio
// (portfolio.h) hand to one another, in an order that does not depend on
// the threads' pace, so that the portfolio's answer stays the same for the
// same number of searches.
//
// Each search has an outbox of its own, written by its thread alone, and
// stamps what it puts there with its "clock": its conflicts so far, plus the
// conflicts that ran before it started (search 0's first round, for the
// others). A search that takes clauses in at its clock t gets those that the
// others stamped up to t - lag, and only once each of them has reached
// t - lag (or exports nothing more): it may wait for a slower one. What it
// gets is then a function of the counts alone, as the rest of the search.
//
// A clause learned after a search blocked a solution follows from the grid
// and "not that solution", not from the grid alone: the first solution of
// a grid with one is blocked before its uniqueness is proved, and what the
// search learns from then on may exclude that very solution. Each clause
// therefore carries its search's context (none, or the solution it had
// blocked), and goes only to searches that have blocked the same solution,
// or to every search when it carries none.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "search.h"

namespace mosalix::search {

using Lit = std::uint32_t;  // as cdcl.h: 2 * variable, + 1 when negated

class ClauseExchange {
 public:
  // The longest clause an outbox holds.
  static constexpr std::size_t kLongest = 16;
  // Context 0: what follows from the grid alone.
  static constexpr int kNoContext = 0;

  // `searches` outboxes; a search takes in what the others stamped up to
  // its clock less `lag`. `start[k]`: the clock of search k before its
  // first conflict.
  ClauseExchange(int searches, std::uint64_t lag, const std::vector<std::uint64_t>& start);

  // The context of a search that has blocked `solution` (never kNoContext;
  // the same for the same solution, whichever search asks).
  int ContextOf(const Cells& solution);

  // Search k's: a clause it learned at `conflicts` (its own count), in
  // `context`; longer clauses than kLongest are not kept.
  void Export(int k, std::uint64_t conflicts, const Lit* lits, std::size_t size, int lbd, int context);
  // Search k has put in its outbox everything up to `conflicts` (its own count).
  void Reached(int k, std::uint64_t conflicts);
  // Search k exports nothing more: the others do not wait for it.
  void Finish(int k);

  // What search k, in `context`, at `conflicts` (its own count), takes in:
  // the clauses the others stamped since its last call, up to its clock
  // less the lag, that `context` admits, appended to `out` as (size, lbd,
  // literals...). It waits for the searches that have not reached that
  // point yet; false when `halt` was set meanwhile (then `out` is not
  // complete, and the search is to stop).
  bool Import(int k, std::uint64_t conflicts, int context, std::vector<Lit>& out, const std::atomic<bool>& halt);

  // Counts, for the notes: clauses exported and taken in, by all searches.
  std::uint64_t Exported() const { return exported_.load(std::memory_order_relaxed); }
  std::uint64_t Imported() const { return imported_.load(std::memory_order_relaxed); }
  // Microseconds that searches spent waiting for slower ones.
  std::uint64_t WaitedMicroseconds() const { return waited_.load(std::memory_order_relaxed); }

 private:
  struct Entry {
    std::uint64_t stamp;
    int context;
    std::uint8_t size;
    std::uint8_t lbd;
    Lit lits[kLongest];
  };
  struct Outbox {
    std::mutex mutex;
    std::deque<Entry> entries;              // under mutex
    std::uint64_t first = 0;                // the index of entries.front() among all it ever held
    std::vector<std::uint64_t> read;        // per reader: the index of the next entry it reads
    std::atomic<std::uint64_t> reached{0};  // the clock up to which it is complete
    std::atomic<bool> finished{false};
  };

  std::uint64_t lag_;
  std::vector<std::uint64_t> start_;
  std::vector<std::unique_ptr<Outbox>> boxes_;
  std::mutex contextMutex_;
  std::vector<Cells> contexts_;  // contexts_[i]: the solution of context i + 1
  std::atomic<std::uint64_t> exported_{0}, imported_{0}, waited_{0};
};

}  // namespace mosalix::search
