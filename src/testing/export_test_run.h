// For tests only: an export run on the test platform, headless so that
// every dialog closes at once, with the messages it shows recorded and the
// passthru list holding parameters -20 to 10.
#pragma once

#include <string>
#include <vector>

#include "export/run.h"
#include "testing/fakes.h"
#include "testing/message_log.h"

namespace hv::testing {

struct TestRun {
  explicit TestRun(RecordManager* records = nullptr) : tp(records), run(Headless(tp)), log(run) {
    run.msg.helpFileName = "HVHELP.DAT";
    CreateModel(run.model, 1);
    run.pass.first = 0;
    run.pass.last = 10;
    run.pass.values.assign(31, std::string());
  }
  void SetParam(int n, const std::string& text) { run.pass.At(n) = text; }
  std::vector<int> Shown() const { return log.Numbers(); }

  TestPlatform tp;
  Run run;
  MessageLog log;

 private:
  static Platform& Headless(TestPlatform& p) {
    p.platform.headless = true;
    return p.platform;
  }
};

}  // namespace hv::testing
