// When a look for a key that does not wait is worth asking the terminal.
//
// Each look at the terminal costs a system call. A loop that looks once per
// record would spend much of its time there, so a look that comes less than
// two milliseconds after one that found nothing is answered "no key" without
// asking (by the coarse clock, whose tick may make that up to one tick
// more). Nothing typed is lost: the next real look reads it. A look that
// found something is followed at once by another, so keys typed ahead (or
// the rest of a sequence) are read without delay. Waits with a time-out do
// not go through here.
#pragma once

#include <chrono>

#include "platform/coarse_clock.h"

namespace hv {

class KeyLookThrottle {
 public:
  using TimePoint = CoarseClock::time_point;
  static constexpr std::chrono::milliseconds kGap{2};

  // Whether a look at `now` should ask the terminal.
  bool ShouldLook(TimePoint now) const { return LookAtOnce() || now - last_ >= kGap; }
  // Whether the next look should ask the terminal whatever the time: the
  // first one, and the one after a look that found something.
  bool LookAtOnce() const { return !looked_ || found_; }
  // Notes that the terminal was asked at `now`, and whether it had a key.
  void Looked(TimePoint now, bool found) {
    looked_ = true;
    last_ = now;
    found_ = found;
  }

 private:
  bool looked_ = false;
  bool found_ = false;
  TimePoint last_{};
};

}  // namespace hv
