// Date and time sections of a picture: the value is a count of days from
// 30 December 1899, its fraction the time of day.
#pragma once

#include <string>

#include "convert/number_picture.h"

namespace hv {

// Appends the section's codes and literals for the day count. A date before
// 1 January 1753 or after 31 December 2078 raises error 5.
void AppendDateSection(double days, const CompiledPicture& picture,
                       const CompiledPicture::Section& section, std::string& out);

}  // namespace hv
