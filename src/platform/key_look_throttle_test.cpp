#include "platform/key_look_throttle.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

using std::chrono::microseconds;

TEST(KeyLookThrottle, LooksAfterTheGapOrAfterAKeyOnly) {
  const KeyLookThrottle::TimePoint t0{std::chrono::seconds(1000)};
  KeyLookThrottle throttle;
  EXPECT_TRUE(throttle.ShouldLook(t0)) << "the first look always asks";
  throttle.Looked(t0, false);
  EXPECT_FALSE(throttle.ShouldLook(t0));
  EXPECT_FALSE(throttle.ShouldLook(t0 + microseconds(1999)));
  EXPECT_TRUE(throttle.ShouldLook(t0 + microseconds(2000)));
  EXPECT_TRUE(throttle.ShouldLook(t0 + microseconds(50000)));

  // A look that found a key is followed at once by another.
  throttle.Looked(t0 + microseconds(2000), true);
  EXPECT_TRUE(throttle.ShouldLook(t0 + microseconds(2001)));
  // And the gap counts from the last look that found nothing.
  throttle.Looked(t0 + microseconds(2001), false);
  EXPECT_FALSE(throttle.ShouldLook(t0 + microseconds(4000)));
  EXPECT_TRUE(throttle.ShouldLook(t0 + microseconds(4001)));
}

TEST(KeyLookThrottle, ALoopLookingEveryMicrosecondAsksOncePerGap) {
  const KeyLookThrottle::TimePoint t0{std::chrono::seconds(5)};
  KeyLookThrottle throttle;
  int asked = 0;
  for (int us = 0; us < 10000; ++us) {
    const auto now = t0 + microseconds(us);
    if (!throttle.ShouldLook(now)) continue;
    ++asked;
    throttle.Looked(now, false);
  }
  EXPECT_EQ(asked, 5);
}

}  // namespace
}  // namespace hv

namespace hv {
namespace {

// The throttle's clock is the coarse one: it must move on with real time
// and never go back, or looks would stop for good.
TEST(CoarseClock, MovesOnWithTimeAndNeverGoesBack) {
  const CoarseClock::time_point t0 = CoarseClock::now();
  CoarseClock::time_point last = t0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(30)) {
    const CoarseClock::time_point now = CoarseClock::now();
    ASSERT_GE(now, last);
    last = now;
  }
  // At most a tick (four milliseconds) behind the precise clock. Read once
  // more after the loop: a thread put aside between its last reading and
  // the loop's end (a busy machine) would otherwise hold an early one.
  const CoarseClock::time_point end = CoarseClock::now();
  ASSERT_GE(end, last);
  EXPECT_GE(end - t0, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace hv
