// The run state of the data layers: the file definition model and its value
// tables, beside the run environment and the screen toolkit's state of the
// run they belong to.
#pragma once

#include "dictionary/model.h"
#include "screen/screen_run.h"

namespace hv {

struct DataRun {
  DataRun(RunEnv& runEnv, ScreenRun& screenRun) : env(runEnv), screen(screenRun) {}
  DataRun(const DataRun&) = delete;
  DataRun& operator=(const DataRun&) = delete;

  RunEnv& env;
  ScreenRun& screen;
  Model model;
};

}  // namespace hv
