#include <gtest/gtest.h>

#include "platform/console.h"

namespace hv {
namespace {

TEST(Console, HeadlessWithoutATerminalOrWhenAsked) {
  EXPECT_TRUE(WantsHeadless("headless", true, true));
  EXPECT_TRUE(WantsHeadless("", false, true));
  EXPECT_TRUE(WantsHeadless("", true, false));
  EXPECT_FALSE(WantsHeadless("", true, true));
  EXPECT_FALSE(WantsHeadless("terminal", true, true));
  const Console c = OpenConsole(false, true);
  EXPECT_TRUE(c.headless);
  EXPECT_EQ(c.keys->ReadKey(0), "");
  EXPECT_EQ(c.keys->ReadKey(10), "\x1b");
}

}  // namespace
}  // namespace hv
