// For tests only: a run on the test platform, headless so that every dialog
// closes at once, with the messages it shows recorded. HeadlessTestRun<R>
// builds any run from DataRun up (R is DataRun or a run built on it, such as
// the export's Run, see export_test_run.h); TestDataRun is the data layers'
// one.
#pragma once

#include <cstdint>
#include <vector>

#include "dictionary/data_run.h"
#include "testing/fakes.h"
#include "testing/message_log.h"

namespace hv::testing {

template <typename R>
struct HeadlessTestRun {
  // files: the file system, when not the real one as it is.
  explicit HeadlessTestRun(RecordManager* records = nullptr, int16_t maxFileSlot = 1,
                           FileSystem* files = nullptr)
      : tp(records, files), run(Headless(tp)), log(run) {
    run.msg.helpFileName = "HVHELP.DAT";
    CreateModel(run.model, maxFileSlot);
  }
  // The numbers of the messages shown so far.
  std::vector<int> Shown() const { return log.Numbers(); }

  TestPlatform tp;
  R run;
  MessageLog log;

 private:
  static Platform& Headless(TestPlatform& p) {
    p.platform.headless = true;
    return p.platform;
  }
};

using TestDataRun = HeadlessTestRun<DataRun>;

}  // namespace hv::testing
