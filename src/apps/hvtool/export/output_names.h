// hvtool's commands know the export core's table formats, sinks and SQL
// descriptions (output/table_format.h and its neighbours) by their own
// names, as they knew them when the formats were hvtool's.
#pragma once

#include "output/field_values.h"

namespace hv::tool {
using namespace hv::output;  // NOLINT(google-build-using-namespace)
// A record's value, not the screen's cell (platform/screen_grid.h).
using Cell = output::Cell;
}  // namespace hv::tool
