// For tests only: an export run built like every headless test run (see
// data_test_run.h), with the passthru list holding parameters -20 to 10.
#pragma once

#include <string>

#include "apps/hvexport/run.h"
#include "testing/data_test_run.h"

namespace hv::testing {

struct TestRun : HeadlessTestRun<Run> {
  explicit TestRun(RecordManager* records = nullptr, FileSystem* files = nullptr)
      : HeadlessTestRun(records, 1, files) {
    run.env.pass.first = 0;
    run.env.pass.last = 10;
    run.env.pass.values.assign(31, std::string());
  }
  void SetParam(int n, const std::string& text) { run.env.pass.At(n) = text; }
};

}  // namespace hv::testing
