#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/shell.h"
#include "platform/stop_aware_keys.h"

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
  // Its looks always find nothing, and say so, so that the export can leave
  // the look after every record out; the stop-aware keys say what the keys
  // they read say.
  EXPECT_TRUE(c.keys->LooksFindNothing());
  PosixShell shell;
  EXPECT_TRUE(StopAwareKeys(*c.keys, shell).LooksFindNothing());
  struct SomeKeys : KeySource {
    std::string ReadKey(int) override { return "a"; }
  } someKeys;
  EXPECT_FALSE(someKeys.LooksFindNothing());
  EXPECT_FALSE(StopAwareKeys(someKeys, shell).LooksFindNothing());
}

}  // namespace
}  // namespace hv
