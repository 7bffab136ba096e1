// The run state of the data layers: the file definition model and its value
// tables, beside the run environment they read the run-wide values from. The
// data layers draw nothing: what they have to tell goes to a report of their
// own (dictionary_report.h) or back as a status.
#pragma once

#include "dictionary/model.h"
#include "environment/run_env.h"

namespace hv {

struct DataRun {
  explicit DataRun(RunEnv& runEnv) : env(runEnv) {}
  DataRun(const DataRun&) = delete;
  DataRun& operator=(const DataRun&) = delete;

  RunEnv& env;
  Model model;
};

}  // namespace hv
