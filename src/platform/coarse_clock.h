// A monotonic clock that is cheap to read, for checks made record after
// record of whether some milliseconds have passed (when to draw the screen
// again, when to ask the terminal for a key): a few nanoseconds a reading
// instead of the tens that the precise clock costs on some systems, with the
// resolution of the system's tick (one to four milliseconds).
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>

namespace hv {

struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return time_point(duration(int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec));
  }
};

// For a check asked after every record whose answer moves with this clock
// only: the clock need be read at every 16th asking alone, so the answer
// comes up to 15 records late and most records cost no reading.
class EverySixteenthAsking {
 public:
  // True at every 16th call.
  bool Reached() { return (++asked_ & 15u) == 0; }

 private:
  unsigned asked_ = 0;
};

}  // namespace hv
