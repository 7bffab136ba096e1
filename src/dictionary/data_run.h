// The run state of the data layers: the screen toolkit's state plus the
// file definition model and its value tables.
#pragma once

#include "dictionary/model.h"
#include "screen/screen_run.h"

namespace hv {

struct DataRun : ScreenRun {
  using ScreenRun::ScreenRun;
  Model model;
};

}  // namespace hv
