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
