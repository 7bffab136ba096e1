/*
 * Drives RetryDeviceOutput with outputs that fail a set number of times and with scripted keys
 * that answer the prompt. The tests then compare how often the output ran, the beeps, the stored
 * answer and the screen rows.
 */
#include "apps/hvexport/device_prompt.h"

#include <gtest/gtest.h>

#include "testing/fakes.h"

namespace hv {
namespace {

// Declaration order matters: env is built from tp.platform and run from env.
struct DevicePromptTest : ::testing::Test {
  // An output that fails with `number` for its first `failures` runs.
  auto Output(int number, int failures) {
    return [this, number, failures]() mutable {
      ++runs;
      // The count drops on each run: with failures 1, the first run raises and the second returns.
      if (failures-- > 0) RaiseError(number);
    };
  }
  std::string Row(int row) const { return run.env.grid.RowText(row); }

  testing::TestPlatform tp;
  RunEnv env{tp.platform};
  ScreenRun run{env};
  int runs = 0;
};

TEST_F(DevicePromptTest, AnyOtherKeyRunsTheFailedOutputAgainUntilItWorks) {
  tp.keys.Add({"r", " "});
  RetryDeviceOutput(run, Output(err::kDeviceFault, 1));
  EXPECT_EQ(runs, 2);
  RetryDeviceOutput(run, Output(err::kOutOfPaper, 1));
  // The counter carries on from the first call: 2 runs there and 2 here.
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(tp.speaker.beeps, 2);
  EXPECT_EQ(run.env.values.quitAnswer, "N");
  EXPECT_TRUE(tp.keys.Empty());
  EXPECT_EQ(Row(23), std::string(80, ' '));
  EXPECT_EQ(Row(24), std::string(80, ' '));
}

TEST_F(DevicePromptTest, EscQuitsWithoutRunningTheOutputAgain) {
  // "x" answers the first failure and Esc the second, so the output runs twice although it would
  // fail five times.
  tp.keys.Add({"x", "\x1b"});
  EXPECT_THROW(RetryDeviceOutput(run, Output(err::kDeviceFault, 5)), DeviceQuit);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(run.env.values.quitAnswer, "Y");
}

TEST_F(DevicePromptTest, ThePromptAsksOnRowsTwentyThreeAndTwentyFour) {
  // The screen as the prompt shows it, caught at the moment it waits.
  struct Watching : testing::ScriptedKeys {
    using ScriptedKeys::ScriptedKeys;
    std::string ReadKey(int timeoutMs) override {
      // Rows are copied before the key is handed over, because AskDeviceRetry clears them once it
      // has its answer.
      if (grid != nullptr) seen = grid->RowText(23) + "|" + grid->RowText(24);
      return ScriptedKeys::ReadKey(timeoutMs);
    }
    const ScreenGrid* grid = nullptr;
    std::string seen;
  } keys(tp.clock);
  Platform platform = tp.platform;
  Platform watched{platform.presenter, keys,           platform.clock,   platform.speaker,
                   platform.files,     platform.shell, platform.records, platform.diagnostics};
  RunEnv watchedEnv(watched);
  ScreenRun r(watchedEnv);
  // Set only now because the grid belongs to watchedEnv, which itself needs the platform holding
  // these keys.
  keys.grid = &r.env.grid;
  keys.Add("\x1b");
  EXPECT_THROW(RetryDeviceOutput(r, Output(err::kDeviceFault, 1)), DeviceQuit);
  EXPECT_EQ(keys.seen.substr(0, 23), "Printer not responding.");
  // The leading "|" is the separator ReadKey puts between the rows, so a match also proves that
  // the question starts in column 1 of row 24.
  EXPECT_NE(keys.seen.find("|Press  <ESC>  to quit or  Any Other Key  to continue"),
            std::string::npos)
      << keys.seen;
}

TEST_F(DevicePromptTest, OtherFailuresPassOnWithoutAPrompt) {
  try {
    RetryDeviceOutput(run, Output(err::kDiskFull, 1));
    FAIL() << "no failure";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number(), err::kDiskFull);
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(tp.speaker.beeps, 0);
}

}  // namespace
}  // namespace hv
