// The file definition model: per-slot file, field and key definitions, the
// record-manager specifications, buffers and the value tables.
#pragma once

namespace hv {

struct Model {};

}  // namespace hv
