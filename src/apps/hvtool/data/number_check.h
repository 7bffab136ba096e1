// What hvtool load accepts as a number of a column: only text that the
// field's picture could have written, read completely. Digits, one decimal
// point and a leading "-" always; besides them only the characters the
// picture itself writes (its grouping commas, its "%", the dashes of a
// 0000-00-00 date); parentheses only when the picture shows negatives in
// them, and then they make the number negative. "abc", "12abc" and "1e3"
// (with no exponent in the picture) are refused, as is "5-" or "(2.00)"
// where the picture would lose the sign. A whole-number picture that spells
// a date (0000-00-00) takes only a date of the calendar, or 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/date_values.h"

namespace hv::tool {

// Checks text (blanks around it allowed) against the picture. On success
// `negative` says whether the number is negative (a "-" or parentheses);
// on failure `why` says what is wrong.
bool CheckNumberText(std::string_view text, std::string_view picture, bool& negative,
                     std::string& why);

}  // namespace hv::tool
