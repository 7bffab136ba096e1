// The five-digit option string that the dictionary reader and the open and
// create operations take. Each normalises it on entry: trimmed, then cut to
// five characters or filled on the right with "0".
#pragma once

#include <string>

#include "environment/text_ops.h"

namespace hv {

inline void NormaliseOptions(std::string& options) { options = PadText(0, options, 5); }

// Digit n (1..5, from the left) of a normalised option string.
inline char OptionDigit(const std::string& options, int n) { return options[n - 1]; }

}  // namespace hv
