#include "portfolio.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cadical_search.h"
#include "cdcl.h"
#include "exchange.h"

namespace mosalix::search {
namespace {

// Conflicts of the first round, search 0 alone: most grids that need a
// search at all are decided within it, with no cost for the others.
constexpr std::uint64_t kFirstRound = 2000;
// The conflicts of the longest round, per search (RoundConflicts).
constexpr std::uint64_t kLongestRound = 16000;

// Conflicts that search `number` gets in round `round`: round 0 is search
// 0's alone; round r >= 1 gives each search kFirstRound << (r - 1), up to
// kLongestRound, so that the searches that must finish a round after another
// decided in it (those numbered below it) do not hold the answer back for
// long.
std::uint64_t RoundConflicts(int number, int round) {
  if (round == 0) return number == 0 ? kFirstRound : 0;
  return std::min(kLongestRound, kFirstRound << std::min(round - 1, 16));
}

// With kFirstLibrarySearches searches or more, the last one is CaDiCaL's
// (cadical_search.h) when the grid's CNF fits it: it refutes some grids
// without solution, and proves some puzzles unique, in fewer conflicts than
// our searches, where another of ours would add little (bench/NOTES.md).
// Only as a ninth search: on four threads our four searches, sharing,
// proved near-minimal puzzles unique in 0.75 times the wall clock of three
// and the library's, which takes nothing in and hands nothing on; on eight,
// in place of search 7, it had made open-01 and open-08, whose answer was
// search 7's, four times as slow (January 3).
constexpr int kFirstLibrarySearches = 9;
// The library's search stops after this many conflicts, and its memory
// (over 100 MiB after ten minutes) goes back: the proofs it shortens are
// found well within them, and ours go on.
constexpr std::uint64_t kMostLibraryConflicts = 2000000;

// Sharing (exchange.h): the clauses handed on, those of at most
// kSharedSize literals, or of at most ClauseExchange::kLongest with an LBD
// of at most kSharedLbd; a search takes the others' in at its restarts and
// at least every kImportInterval conflicts, those the others learned up to
// kSharingLag conflicts before its clock. The searches without restarts
// (the odd ones) take nothing in until they have blocked a solution, they
// only hand on: on grids with several solutions a search that takes the
// others' clauses in is drawn to where they search, and when every search
// did, the grids whose solutions one search's luck had found alone took
// ten times as long (open-04, open-08 on two threads; open-04 on four, 43 s
// against 2.9); on near-minimal puzzles search 0, which takes in search
// 1's, proves them in 0.87 times the conflicts on two threads. Once they
// have blocked the solution, taking in shortens the long proofs of
// uniqueness a little (open-12 on four threads: 7.7 s against 9.4), and
// the grids with several solutions tried kept their answer to the conflict
// (bench/NOTES.md, January 5).
constexpr std::size_t kSharedSize = 8;
constexpr int kSharedLbd = 2;
constexpr std::uint64_t kImportInterval = 300;
constexpr std::uint64_t kSharingLag = 1000;
// When the other searches start at the latest (Run), in milliseconds.
constexpr int kOthersAfterMs = 20;

// What one of our searches hands on and takes in (exchange.h).
struct Sharing final : ClauseSharing {
  ClauseExchange* exchange = nullptr;
  int number = 0;
  int context = ClauseExchange::kNoContext;
  const std::atomic<bool>* halt = nullptr;

  bool Wants(std::size_t size, int lbd) const override {
    return size <= kSharedSize || (lbd <= kSharedLbd && size <= ClauseExchange::kLongest);
  }
  void Learned(const Lit* lits, std::size_t size, int lbd, std::uint64_t conflicts) override {
    exchange->Export(number, conflicts, lits, size, lbd, context);
  }
  void Reached(std::uint64_t conflicts) override { exchange->Reached(number, conflicts); }
  bool Collect(std::uint64_t conflicts, std::vector<Lit>& out) override {
    // Without restarts: nothing until it has blocked a solution.
    if (number % 2 == 1 && context == ClauseExchange::kNoContext) return true;
    return exchange->Import(number, conflicts, context, out, *halt);
  }
};

// One search of the portfolio, which CountSolutions' steps advance round by
// round: a first solution, then, once it is blocked, a second one.
struct Search {
  enum class Step { NotStarted, First, Second, Decided };

  int number = 0;  // its order of the variables; 0: the single search's
  // One of the two, made when first advanced: the first round needs only search 0's.
  std::unique_ptr<Cdcl> solver;
  std::unique_ptr<CadicalSearch> library;
  Sharing sharing;  // ours only, with an exchange
  Stats stats;
  std::vector<Stats> roundEnd;   // roundEnd[r]: its stats when round r was over
  int round = 0;                 // the round it runs next (or runs now, when busy)
  bool busy = false;             // a thread is advancing it
  bool done = false;             // decided, out of budget, or halted: it runs no more
  bool retired = false;          // the library's, past kMostLibraryConflicts
  Limits limits;                 // conflicts: the budget up to the end of its round
  std::atomic<bool> halt{false};  // its limits' stop flag
  std::atomic<std::uint64_t> shown{0};  // its conflicts as the calling thread may read them
  Step step = Step::NotStarted;
  Verdict verdict = Verdict::Undecided;
  Cells solution{}, second{};
};

// The rounds without a barrier (portfolio.h): each search advances round by
// round on whichever thread is free. Once one has decided with several
// solutions, another runs on only while a decision of its own could come
// before that one in the order (round, number), and the work counted is
// what rounds run in lockstep would have done.
class Portfolio {
 public:
  Portfolio(const Cells& givens, const SinglesGrid& singles, const Limits& limits,
            std::chrono::steady_clock::time_point start, int searches)
      : givens_(givens), singles_(singles), limits_(limits), start_(start),
        library_(searches >= kFirstLibrarySearches ? searches - 1 : -1) {
    // The others start a few hundred conflicts after search 0 (Run): their
    // clocks start at 0 all the same, search 0 waiting if it gets kSharingLag ahead.
    exchange_ = std::make_unique<ClauseExchange>(searches, kSharingLag, std::vector<std::uint64_t>(searches, 0));
    for (int k = 0; k < searches; ++k) {
      auto search = std::make_unique<Search>();
      search->number = k;
      search->limits.seconds = limits.seconds;
      search->limits.stop = &search->halt;
      if (RoundConflicts(k, 0) == 0) {
        search->roundEnd.emplace_back();  // nothing to do in round 0
        search->round = 1;
      }
      Search* s = search.get();
      search->sharing.exchange = exchange_.get();
      search->sharing.number = k;
      search->sharing.halt = &search->halt;
      search->limits.progress = [s](const Stats& stats) { s->shown.store(stats.conflicts, std::memory_order_relaxed); };
      searches_.push_back(std::move(search));
    }
  }

  Outcome Run(int threads) {
    std::vector<std::thread> workers;
    // One worker runs search 0's first round, which decides most grids by
    // itself; the others start once it is over, or after kOthersAfter,
    // whichever comes first, their first round then beside search 0's (the
    // answer is still taken round by round). Starting them at once doubled
    // the processor time of the grids decided within a few milliseconds;
    // waiting for the whole first round left the other cores idle for its
    // 2,000 conflicts, a tenth of a near-minimal puzzle's time on two cores.
    workers.emplace_back([this] { Work(); });
    const auto began = std::chrono::steady_clock::now();
    // The calling thread passes Ctrl-C (or whatever sets the caller's stop
    // flag) on to the searches, and shows progress.
    double nextProgress = 0.1;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!finished_) {
        wake_.wait_for(lock, std::chrono::milliseconds(kOthersAfterMs));
        if ((firstRoundOver_ || std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(kOthersAfterMs)) &&
            !finished_) {
          othersStarted_ = true;
          while (static_cast<int>(workers.size()) < threads) workers.emplace_back([this] { Work(); });
          work_.notify_all();
        }
        if (limits_.stop != nullptr && limits_.stop->load()) HaltAll();
        const double now = Elapsed();
        if (limits_.progress && now >= nextProgress && !finished_) {
          Stats shown;
          for (const auto& s : searches_) shown.conflicts += s->shown.load(std::memory_order_relaxed);
          shown.seconds = now;
          lock.unlock();
          limits_.progress(shown);
          lock.lock();
          nextProgress = now + 0.1;
        }
      }
    }
    for (std::thread& w : workers) w.join();
    if (failure_) std::rethrow_exception(failure_);
    return Answer();
  }

 private:
  double Elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

  void HaltAll() {
    for (const auto& s : searches_) s->halt.store(true);
  }

  // Whether a decision of search s in `round` would come before the answer so far.
  bool CouldComeFirst(const Search& s, int round) const {
    if (winner_ < 0) return true;
    return round < winnerRound_ || (round == winnerRound_ && s.number < winner_);
  }

  // Under the lock: the search to advance next by one round, the first in
  // the order (round, number) among those free to run; nullptr when none is.
  Search* NextTask() {
    Search* next = nullptr;
    const bool feed = Feeding();
    for (const auto& s : searches_) {
      if (s->busy || s->done || settled_) continue;
      if (s->number != 0 && !othersStarted_) continue;  // one worker runs search 0 alone until then
      if (!CouldComeFirst(*s, s->round) && !(feed && s->number != library_)) continue;
      if (next == nullptr || s->round < next->round) next = s.get();
    }
    return next;
  }

  // Under the lock: whether the searches that cannot come first any more
  // still run, for what they hand on to those that can: these take in the
  // others' clauses as if no search had decided yet (exchange.h), so their
  // answer does not depend on when the others would have been halted.
  bool Feeding() const {
    if (exchange_ == nullptr || winner_ < 0 || settled_) return false;
    for (const auto& s : searches_) {
      if (!s->done && CouldComeFirst(*s, s->round)) return true;
    }
    return false;
  }

  // Under the lock: search s runs no more, and hands nothing more on.
  void Retire(Search& s) {
    s.done = true;
    if (exchange_ != nullptr) exchange_->Finish(s.number);
  }

  // Under the lock: nothing runs and nothing is left to run.
  bool Over() {
    for (const auto& s : searches_) {
      if (s->busy || (!othersStarted_ && !s->done && !settled_ && CouldComeFirst(*s, s->round))) return false;
    }
    return NextTask() == nullptr;
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Search* task = nullptr;
      work_.wait(lock, [&] { return finished_ || (task = NextTask()) != nullptr; });
      if (finished_) return;
      Search& s = *task;
      std::uint64_t budget = s.limits.conflicts + RoundConflicts(s.number, s.round);
      if (limits_.conflicts != 0) budget = std::min(budget, limits_.conflicts);
      if (budget == s.limits.conflicts) {
        Retire(s);  // the caller's budget is spent
      } else {
        s.limits.conflicts = budget;
        s.busy = true;
        lock.unlock();
        try {
          Advance(s);
        } catch (...) {
          lock.lock();
          if (!failure_) failure_ = std::current_exception();
          HaltAll();
          lock.unlock();
        }
        lock.lock();
        s.busy = false;
        Settle(s);
      }
      const bool stopped = limits_.stop != nullptr && limits_.stop->load();
      const bool late = limits_.seconds > 0 && Elapsed() >= limits_.seconds;
      if (stopped || late || failure_) {
        HaltAll();
        for (const auto& other : searches_) {
          if (!other->busy) Retire(*other);
        }
      }
      // The last search that could come first is over: those that fed it stop.
      if (exchange_ != nullptr && winner_ >= 0 && !Feeding()) {
        for (const auto& other : searches_) {
          if (other->busy && !CouldComeFirst(*other, other->round)) other->halt.store(true);
        }
      }
      // A search that may not run again is retired: the others wait in the
      // exchange for the clauses of a search only while it can still hand some on.
      if (exchange_ != nullptr && winner_ >= 0) {
        const bool feed = Feeding();
        for (const auto& other : searches_) {
          if (!other->busy && !other->done && !CouldComeFirst(*other, other->round) && !(feed && other->number != library_)) Retire(*other);
        }
      }
      if (Over()) finished_ = true;
      work_.notify_all();
      if (finished_) wake_.notify_all();
    }
  }

  // Under the lock, once search s is back from a round.
  void Settle(Search& s) {
    if (s.number == 0 && s.round == 0) {
      firstRoundOver_ = true;
      wake_.notify_all();  // the calling thread starts the other workers
    }
    if (s.step == Search::Step::Decided) {
      Retire(s);
      if (settled_ || !CouldComeFirst(s, s.round)) return;
      winner_ = s.number;
      winnerRound_ = s.round;
      // One solution or none: every search would answer the same, so the
      // first to decide ends the search; several: the searches that could
      // still decide before it in the order of the rounds run on (and, with
      // sharing, those that feed them: Feeding).
      settled_ = s.verdict != Verdict::Several;
      const bool feed = Feeding();
      for (const auto& other : searches_) {
        if (settled_ || (!CouldComeFirst(*other, other->round) && !(feed && other->number != library_))) {
          other->halt.store(true);
        }
      }
      return;
    }
    if (s.stats.conflicts < s.limits.conflicts || s.retired) {
      Retire(s);  // halted part way through the round, out of time, or retired
      return;
    }
    s.roundEnd.push_back(s.stats);
    ++s.round;
  }

  // CountSolutions' steps, from where the search stopped, within its budget.
  void Advance(Search& s) {
    auto checked = [&](const Cells& grid) {
      if (!IsSolution(givens_, grid)) throw std::logic_error("le solveur a trouvé une grille qui n'est pas une solution");
      return grid;
    };
    auto decide = [&](Verdict verdict) {
      s.verdict = verdict;
      s.step = Search::Step::Decided;
    };
    if (s.step == Search::Step::NotStarted) {
      s.step = Search::Step::First;
      // Whether the CNF fits is asked only here: most grids are decided
      // before the last search starts.
      if (s.number == library_ && CadicalSearch::Fits(singles_)) {
        s.library = std::make_unique<CadicalSearch>(singles_, &s.limits, &s.stats, start_);
        if (exchange_ != nullptr) exchange_->Finish(s.number);  // it hands nothing on
      } else {
        s.solver = std::make_unique<Cdcl>();
        s.solver->Reset(&s.limits, &s.stats, start_);
        if (s.number % 2 == 1) s.solver->SetRestartUnit(0);
        if (exchange_ != nullptr) s.solver->SetSharing(&s.sharing, kImportInterval);
        if (!s.solver->SetStart(singles_, static_cast<std::uint64_t>(s.number))) return decide(Verdict::None);
        if (s.solver->AllFixed()) {
          s.solution = checked(s.solver->Model());
          return decide(Verdict::One);
        }
      }
    }
    if (s.library) {
      Steps(s, *s.library, checked, decide);
      if (s.step != Search::Step::Decided && s.stats.conflicts >= kMostLibraryConflicts) {
        s.library.reset();
        s.retired = true;
      }
      return;
    }
    Steps(s, *s.solver, checked, decide);
  }

  // The first solution, then, once it is blocked, a second one.
  template <class Solver, class Checked, class Decide>
  void Steps(Search& s, Solver& solver, const Checked& checked, const Decide& decide) {
    using Result = typename Solver::Result;
    if (s.step == Search::Step::First) {
      switch (solver.Solve()) {
        case Result::Unsat: return decide(Verdict::None);
        case Result::Interrupted: return Publish(s);
        case Result::Sat: break;
      }
      s.solution = checked(solver.Model());
      if (const std::optional<Cells> swapped = SwapNeighbour(givens_, s.solution)) {
        s.second = checked(*swapped);
        return decide(Verdict::Several);
      }
      if (!solver.Block(s.solution)) return decide(Verdict::One);
      // What it learns from now on may exclude that solution (exchange.h).
      if (exchange_ != nullptr) s.sharing.context = exchange_->ContextOf(s.solution);
      s.step = Search::Step::Second;
    }
    switch (solver.Solve()) {
      case Result::Unsat: return decide(Verdict::One);
      case Result::Interrupted: return Publish(s);
      case Result::Sat: break;
    }
    s.second = checked(solver.Model());
    if (s.second == s.solution) throw std::logic_error("le solveur a trouvé deux fois la même solution");
    decide(Verdict::Several);
  }

  static void Publish(Search& s) { s.shown.store(s.stats.conflicts, std::memory_order_relaxed); }

  // After the workers are joined.
  Outcome Answer() const {
    // With several solutions, the work that rounds in lockstep would have
    // done: all the rounds up to the winner's for the searches numbered below
    // it, the rounds before it for those above, whatever they ran ahead.
    Outcome outcome;
    for (const auto& s : searches_) {
      Stats done = s->stats;
      if (winner_ >= 0 && !settled_ && s->number != winner_) {
        const int through = s->number < winner_ ? winnerRound_ : winnerRound_ - 1;
        if (through < 0) {
          done = Stats{};
        } else if (static_cast<std::size_t>(through) < s->roundEnd.size()) {
          done = s->roundEnd[static_cast<std::size_t>(through)];
        }
      }
      outcome.stats.decisions += done.decisions;
      outcome.stats.conflicts += done.conflicts;
      outcome.stats.propagations += done.propagations;
    }
    outcome.stats.seconds = Elapsed();
    if (winner_ >= 0) {
      const Search& w = *searches_[static_cast<std::size_t>(winner_)];
      // The searches are complete: every one that decided says the same.
      for (const auto& s : searches_) {
        if (s->step == Search::Step::Decided && s->verdict != w.verdict) {
          throw std::logic_error("deux recherches de la même grille ne donnent pas le même verdict");
        }
      }
      outcome.verdict = w.verdict;
      if (w.verdict == Verdict::One || w.verdict == Verdict::Several) outcome.solution = w.solution;
      if (w.verdict == Verdict::Several) outcome.second = w.second;
      return outcome;
    }
    // Undecided: the solution the lowest-numbered search found, if any.
    for (const auto& s : searches_) {
      if (s->step == Search::Step::Second) {
        outcome.solution = s->solution;
        break;
      }
    }
    return outcome;
  }

  const Cells& givens_;
  const SinglesGrid& singles_;
  const Limits& limits_;
  const std::chrono::steady_clock::time_point start_;
  const int library_;  // the search that is the library's when the CNF fits (Advance); -1: none
  std::unique_ptr<ClauseExchange> exchange_;  // nullptr: no sharing
  std::vector<std::unique_ptr<Search>> searches_;

  std::mutex mutex_;
  std::condition_variable work_;  // a search may run, or the search is over
  std::condition_variable wake_;  // for the calling thread: the first round or the search is over
  int winner_ = -1;               // the search whose answer comes first so far
  int winnerRound_ = -1;          // the round it decided in
  bool firstRoundOver_ = false;   // search 0 is back from round 0
  bool othersStarted_ = false;    // the workers of the other searches are started
  bool settled_ = false;          // the winner found one solution or none: the others stop at once
  bool finished_ = false;
  std::exception_ptr failure_;
};

// The processor time that the control group of this process may take, in
// cores (rounded up), or 0 when it is not bounded or cannot be read: a
// container started with a quota ("--cpus 2") still sees every core of its
// host. Version 2 of control groups writes "max 100000" or "200000 100000"
// in cpu.max; version 1 has cpu.cfs_quota_us (-1: none) and
// cpu.cfs_period_us. The group is read from /proc/self/cgroup, which a
// container shows as its root.
int CgroupCores() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line, v2, v1;
  while (std::getline(groups, line)) {
    // hierarchy-id:controllers:path
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1), path = line.substr(second + 1);
    if (controllers.empty()) v2 = path;
    std::istringstream names(controllers);
    for (std::string name; std::getline(names, name, ',');) {
      if (name == "cpu") v1 = path;
    }
  }
  const auto cores = [](double quota, double period) {
    return quota > 0 && period > 0 ? static_cast<int>(std::ceil(quota / period)) : 0;
  };
  for (const std::string& dir : {"/sys/fs/cgroup" + v2, std::string("/sys/fs/cgroup")}) {
    std::ifstream max(dir + "/cpu.max");
    std::string quota;
    double period = 0;
    if (max >> quota >> period) return quota == "max" ? 0 : cores(std::atof(quota.c_str()), period);
  }
  for (const std::string& dir : {"/sys/fs/cgroup/cpu" + v1, std::string("/sys/fs/cgroup/cpu")}) {
    std::ifstream quota(dir + "/cpu.cfs_quota_us"), period(dir + "/cpu.cfs_period_us");
    double q = 0, p = 0;
    if (quota >> q && period >> p) return cores(q, p);
  }
  return 0;
}

}  // namespace

int UsableCores() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
  const int quota = CgroupCores();
  if (quota > 0 && (cores < 1 || quota < cores)) cores = quota;
  return std::max(1, cores);
}

int PortfolioThreads(int threads) {
  if (threads < 1) threads = UsableCores();
  return std::min(threads, kMaxPortfolioSearches);
}

int PortfolioSearches(int threads) { return PortfolioThreads(threads); }

Outcome CountSolutionsPortfolio(const Cells& givens, const SinglesGrid& singles, const Limits& limits,
                                std::chrono::steady_clock::time_point start) {
  Portfolio portfolio(givens, singles, limits, start, PortfolioSearches(limits.threads));
  return portfolio.Run(PortfolioThreads(limits.threads));
}

}  // namespace mosalix::search
