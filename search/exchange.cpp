/*
 * Passes learned clauses between search threads so that what a search receives depends on conflict
 * counts, not on timing. A search calls Export for its clauses, then Reached with the count they
 * are complete to, and Finish after its last Export. Import waits on those marks, then reads each
 * other outbox up to a cut in the stamps. Every outbox has its own mutex and one read position per
 * search.
 */
#include "exchange.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace mosalix::search {

ClauseExchange::ClauseExchange(int searches, std::uint64_t lag, const std::vector<std::uint64_t>& start)
    : lag_(lag), start_(start) {
  start_.resize(static_cast<std::size_t>(searches), 0);
  for (int k = 0; k < searches; ++k) {
    auto box = std::make_unique<Outbox>();
    box->read.assign(static_cast<std::size_t>(searches), 0);
    // Its own entries are never read back.
    box->read[static_cast<std::size_t>(k)] = std::numeric_limits<std::uint64_t>::max();
    boxes_.push_back(std::move(box));
  }
}

// Contexts are numbered from 1, so 0 stays free for kNoContext. The numbers depend on which thread
// asks first, which does no harm, as Import only compares them for equality.
int ClauseExchange::ContextOf(const Cells& solution) {
  std::lock_guard<std::mutex> lock(contextMutex_);
  for (std::size_t i = 0; i < contexts_.size(); ++i) {
    if (contexts_[i] == solution) return static_cast<int>(i) + 1;
  }
  contexts_.push_back(solution);
  return static_cast<int>(contexts_.size());
}

void ClauseExchange::Export(int k, std::uint64_t conflicts, const Lit* lits, std::size_t size, int lbd, int context) {
  if (size == 0 || size > kLongest) return;
  Entry entry;
  entry.stamp = start_[static_cast<std::size_t>(k)] + conflicts;
  entry.context = context;
  entry.size = static_cast<std::uint8_t>(size);
  entry.lbd = static_cast<std::uint8_t>(std::min(lbd, 255));
  std::copy(lits, lits + size, entry.lits);
  Outbox& box = *boxes_[static_cast<std::size_t>(k)];
  {
    std::lock_guard<std::mutex> lock(box.mutex);
    // Stamps must not decrease within an outbox: Import stops at the first one beyond its cut.
    box.entries.push_back(entry);
  }
  exported_.fetch_add(1, std::memory_order_relaxed);
}

// Call it after the exports it covers; a clause added later under a stamp already passed would
// reach some readers and miss others, depending on pace.
void ClauseExchange::Reached(int k, std::uint64_t conflicts) {
  boxes_[static_cast<std::size_t>(k)]->reached.store(conflicts, std::memory_order_release);
}

void ClauseExchange::Finish(int k) { boxes_[static_cast<std::size_t>(k)]->finished.store(true, std::memory_order_release); }

bool ClauseExchange::Import(int k, std::uint64_t conflicts, int context, std::vector<Lit>& out,
                            const std::atomic<bool>& halt) {
  const std::uint64_t clock = start_[static_cast<std::size_t>(k)] + conflicts;
  // Also keeps the unsigned subtraction below from wrapping. With lag 2000, clock 2500 reads
  // stamps up to 500.
  if (clock <= lag_) return true;
  const std::uint64_t upTo = clock - lag_;
  for (std::size_t source = 0; source < boxes_.size(); ++source) {
    if (static_cast<int>(source) == k) continue;
    Outbox& box = *boxes_[source];
    // Wait until the source is complete up to upTo (its own count: upTo less its start).
    const std::uint64_t sourceStart = start_[source];
    const auto ready = [&] {
      if (box.finished.load(std::memory_order_acquire)) return true;
      return sourceStart + box.reached.load(std::memory_order_acquire) >= upTo;
    };
    if (!ready()) {
      const auto began = std::chrono::steady_clock::now();
      int spins = 0;
      while (!ready()) {
        // Clauses from earlier sources are already in `out` and marked as read by now.
        if (halt.load(std::memory_order_relaxed)) return false;
        if (++spins < 64) {
          std::this_thread::yield();
        } else {
          std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
      }
      waited_.fetch_add(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                       std::chrono::steady_clock::now() - began)
                                                       .count()),
                        std::memory_order_relaxed);
    }
    std::lock_guard<std::mutex> lock(box.mutex);
    std::uint64_t& next = box.read[static_cast<std::size_t>(k)];
    std::uint64_t taken = 0;
    while (next - box.first < box.entries.size()) {
      const Entry& e = box.entries[static_cast<std::size_t>(next - box.first)];
      // Left for a later call even though it is already here, since taking it would make the
      // result depend on pace.
      if (e.stamp > upTo) break;
      ++next;
      // The position has moved on, so a clause refused for its context is not offered to this
      // search again.
      if (e.context != kNoContext && e.context != context) continue;
      out.push_back(e.size);
      out.push_back(e.lbd);
      out.insert(out.end(), e.lits, e.lits + e.size);
      ++taken;
    }
    imported_.fetch_add(taken, std::memory_order_relaxed);
    // What every reader has read goes.
    const std::uint64_t all = *std::min_element(box.read.begin(), box.read.end());
    while (box.first < all && !box.entries.empty()) {
      box.entries.pop_front();
      ++box.first;
    }
  }
  return true;
}

}  // namespace mosalix::search
