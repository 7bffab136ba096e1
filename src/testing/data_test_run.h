// For tests only: a run on the test platform, headless so that every dialog
// closes at once, with the messages it shows recorded. HeadlessTestRun<R>
// builds the data layers' DataRun with the parts it refers to, or a run that
// owns its parts, such as the export's Run (see export_test_run.h);
// TestDataRun is the data layers' one.
#pragma once

#include <cstdint>
#include <vector>

#include "dictionary/data_run.h"
#include "testing/fakes.h"
#include "testing/message_log.h"

namespace hv::testing {

// A run that owns its parts, built from the platform alone.
template <typename R>
struct RunParts {
  explicit RunParts(Platform& platform) : whole(platform) {}
  R& Run() { return whole; }
  ScreenRun& Screen() { return whole.screen; }
  DataRun& Data() { return whole.data; }
  R whole;
};

// The data layers' run with the run environment and screen state it refers
// to.
template <>
struct RunParts<DataRun> {
  explicit RunParts(Platform& platform) : env(platform), screen(env), data(env) {}
  DataRun& Run() { return data; }
  ScreenRun& Screen() { return screen; }
  DataRun& Data() { return data; }
  RunEnv env;
  ScreenRun screen;
  DataRun data;
};

template <typename R>
struct HeadlessTestRun {
  // files: the file system, when not the real one as it is.
  explicit HeadlessTestRun(RecordManager* records = nullptr, int16_t maxFileSlot = 1,
                           FileSystem* files = nullptr)
      : tp(records, files), parts(Headless(tp)), run(parts.Run()), log(parts.Screen()) {
    parts.Screen().msg.helpFileName = "HVHELP.DAT";
    CreateModel(parts.Data().model, maxFileSlot);
  }
  // The numbers of the messages shown so far.
  std::vector<int> Shown() const { return log.Numbers(); }

  TestPlatform tp;
  RunParts<R> parts;
  R& run;
  MessageLog log;

 private:
  static Platform& Headless(TestPlatform& p) {
    p.platform.headless = true;
    return p.platform;
  }
};

using TestDataRun = HeadlessTestRun<DataRun>;

}  // namespace hv::testing
