// For tests only: a data-layer run on the test platform, headless so that
// every dialog closes at once, with the messages it shows recorded.
#pragma once

#include <vector>

#include "dictionary/data_run.h"
#include "testing/fakes.h"
#include "testing/message_log.h"

namespace hv::testing {

struct TestDataRun {
  explicit TestDataRun(RecordManager* records = nullptr, int16_t maxFileSlot = 1)
      : tp(records), run(HeadlessPlatform(tp)), log(run) {
    run.msg.helpFileName = "HVHELP.DAT";
    CreateModel(run.model, maxFileSlot);
  }
  // The numbers of the messages shown so far.
  std::vector<int> Shown() const { return log.Numbers(); }

  TestPlatform tp;
  DataRun run;
  MessageLog log;

 private:
  static Platform& HeadlessPlatform(TestPlatform& p) {
    p.platform.headless = true;
    return p.platform;
  }
};

}  // namespace hv::testing
