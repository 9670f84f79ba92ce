// The clock the time played is counted on, injected so that tests can set it.
#pragma once

#include <cstdint>

namespace mosalix::game {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a clock that never goes back (its origin is its own).
  virtual std::int64_t NowMs() const = 0;
};

// The system's steady clock.
class SteadyClock final : public Clock {
 public:
  std::int64_t NowMs() const override;
};

// A clock that moves only when told to: for tests.
class ManualClock final : public Clock {
 public:
  std::int64_t NowMs() const override { return now; }
  std::int64_t now = 0;
};

}  // namespace mosalix::game
