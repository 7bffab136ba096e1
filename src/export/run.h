// The export program's whole run state.
#pragma once

#include "dictionary/data_run.h"

namespace hv {

struct Run : DataRun {
  using DataRun::DataRun;
};

}  // namespace hv
