// What a program says about itself under --version: the suite's version
// text and the commit it was built from.
#pragma once

namespace hv {

// The version text the programs show (the export's screen heading too).
inline constexpr const char* kVersionText = "Version 6.2.00";

// The commit of the build's sources, as git abbreviates it ("-modified"
// after it when the checkout had uncommitted changes; "unknown" outside a
// checkout).
const char* BuildCommit();

}  // namespace hv
