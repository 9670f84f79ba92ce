#include "portfolio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "cdcl.h"

namespace mosalix::search {
namespace {

// Conflicts of the first round, search 0 alone: most grids that need a
// search at all are decided within it, with no cost for the others.
constexpr std::uint64_t kFirstRound = 2000;
// Conflicts each search gets in round r >= 1: kFirstRound << (r - 1), up to
// kLongestRound, so that the searches that must finish a round after
// another decided in it (those numbered below it) do not hold the answer
// back for long.
constexpr std::uint64_t kLongestRound = 16000;

std::uint64_t RoundConflicts(int round) {
  if (round == 0) return kFirstRound;
  return std::min(kLongestRound, kFirstRound << std::min(round - 1, 16));
}

// One search of the portfolio, which CountSolutions' steps advance round by
// round: a first solution, then, once it is blocked, a second one.
struct Search {
  enum class Step { NotStarted, First, Second, Decided };

  int number = 0;  // its order of the variables; 0: the single search's
  std::unique_ptr<Cdcl> solver;  // made when first advanced: the first round needs only search 0's
  Stats stats;
  Stats before;                  // its stats when the round began
  Limits limits;                 // conflicts: the budget of the rounds so far
  std::atomic<bool> halt{false};  // its limits' stop flag
  std::atomic<std::uint64_t> shown{0};  // its conflicts as the calling thread may read them
  Step step = Step::NotStarted;
  Verdict verdict = Verdict::Undecided;
  Cells solution{}, second{};
};

class Portfolio {
 public:
  Portfolio(const Cells& givens, const SinglesGrid& singles, const Limits& limits,
            std::chrono::steady_clock::time_point start)
      : givens_(givens), singles_(singles), limits_(limits), start_(start) {
    for (int k = 0; k < kPortfolioSearches; ++k) {
      auto search = std::make_unique<Search>();
      search->number = k;
      search->limits.seconds = limits.seconds;
      search->limits.stop = &search->halt;
      Search* s = search.get();
      search->limits.progress = [s](const Stats& stats) { s->shown.store(stats.conflicts, std::memory_order_relaxed); };
      searches_.push_back(std::move(search));
    }
    StartRound();
  }

  Outcome Run(int threads) {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back([this] { Work(); });
    // The calling thread passes Ctrl-C (or whatever sets the caller's stop
    // flag) on to the searches, and shows progress.
    double nextProgress = 0.1;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!finished_) {
        wake_.wait_for(lock, std::chrono::milliseconds(20));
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

  // Under the lock: the searches of the next round, each with its budget raised.
  void StartRound() {
    tasks_.clear();
    const std::uint64_t more = RoundConflicts(round_);
    for (const auto& s : searches_) {
      s->before = s->stats;
      if (round_ == 0 && s->number != 0) continue;
      std::uint64_t budget = s->limits.conflicts + more;
      if (limits_.conflicts != 0) budget = std::min(budget, limits_.conflicts);
      if (budget == s->limits.conflicts) continue;  // the caller's budget is spent
      s->limits.conflicts = budget;
      tasks_.push_back(s.get());
    }
    next_ = 0;
    left_ = tasks_.size();
    if (tasks_.empty()) finished_ = true;
  }

  // Under the lock, once every search of the round is back.
  void EndRound() {
    const bool stopped = limits_.stop != nullptr && limits_.stop->load();
    const bool late = limits_.seconds > 0 && Elapsed() >= limits_.seconds;
    if (winner_ >= 0 || stopped || late || failure_) {
      finished_ = true;
      return;
    }
    ++round_;
    StartRound();
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return finished_ || next_ < tasks_.size(); });
      if (finished_) return;
      Search& s = *tasks_[next_++];
      // A search numbered above one that decided in this round cannot be the answer.
      const bool needed = !settled_ && (winner_ < 0 || s.number < winner_);
      if (needed) {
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
        if (s.step == Search::Step::Decided && !settled_ && (winner_ < 0 || s.number < winner_)) {
          winner_ = s.number;
          // One solution or none: every search would answer the same, so the
          // first to decide ends the search; several: the lower-numbered
          // searches finish the round, one of them may have the answer.
          settled_ = s.verdict != Verdict::Several;
          for (const auto& other : searches_) {
            if (other->number > winner_ || settled_) other->halt.store(true);
          }
        }
      }
      if (--left_ == 0) {
        EndRound();
        work_.notify_all();
        wake_.notify_all();
      }
    }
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
      s.solver = std::make_unique<Cdcl>();
      s.solver->Reset(&s.limits, &s.stats, start_);
      if (s.number % 2 == 1) s.solver->SetRestartUnit(0);
      s.step = Search::Step::First;
      if (!s.solver->SetStart(singles_, static_cast<std::uint64_t>(s.number))) return decide(Verdict::None);
      if (s.solver->AllFixed()) {
        s.solution = checked(s.solver->Model());
        return decide(Verdict::One);
      }
    }
    Cdcl& solver = *s.solver;
    if (s.step == Search::Step::First) {
      switch (solver.Solve()) {
        case Cdcl::Result::Unsat: return decide(Verdict::None);
        case Cdcl::Result::Interrupted: return Publish(s);
        case Cdcl::Result::Sat: break;
      }
      s.solution = checked(solver.Model());
      if (const std::optional<Cells> swapped = SwapNeighbour(givens_, s.solution)) {
        s.second = checked(*swapped);
        return decide(Verdict::Several);
      }
      if (!solver.Block(s.solution)) return decide(Verdict::One);
      s.step = Search::Step::Second;
    }
    switch (solver.Solve()) {
      case Cdcl::Result::Unsat: return decide(Verdict::One);
      case Cdcl::Result::Interrupted: return Publish(s);
      case Cdcl::Result::Sat: break;
    }
    s.second = checked(solver.Model());
    if (s.second == s.solution) throw std::logic_error("le solveur a trouvé deux fois la même solution");
    decide(Verdict::Several);
  }

  static void Publish(Search& s) { s.shown.store(s.stats.conflicts, std::memory_order_relaxed); }

  // After the workers are joined.
  Outcome Answer() const {
    // The work of the rounds: the searches numbered above the winner may have
    // been halted anywhere in the last round; what they did before it counts.
    Outcome outcome;
    for (const auto& s : searches_) {
      const Stats& done = winner_ >= 0 && s->number > winner_ && !settled_ ? s->before : s->stats;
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
  std::vector<std::unique_ptr<Search>> searches_;

  std::mutex mutex_;
  std::condition_variable work_;  // a round has tasks, or the search is over
  std::condition_variable wake_;  // for the calling thread: the search is over
  int round_ = 0;
  std::vector<Search*> tasks_;  // the searches of this round
  std::size_t next_ = 0;        // the first task not taken yet
  std::size_t left_ = 0;        // tasks not finished yet
  int winner_ = -1;             // the lowest-numbered search that decided in this round
  bool settled_ = false;        // the winner found one solution or none: the others stop at once
  bool finished_ = false;
  std::exception_ptr failure_;
};

}  // namespace

int PortfolioThreads(int threads) {
  if (threads < 1) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::min(threads, kPortfolioSearches);
}

Outcome CountSolutionsPortfolio(const Cells& givens, const SinglesGrid& singles, const Limits& limits,
                                std::chrono::steady_clock::time_point start) {
  Portfolio portfolio(givens, singles, limits, start);
  return portfolio.Run(PortfolioThreads(limits.threads));
}

}  // namespace mosalix::search
