// Text helpers of hvtool's formats, beside the typed values of a record
// that records/record_formatter.h makes for hvtool dump and the formats of
// hvtool export other than txt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/record_formatter.h"

namespace hv::output {

// A value of a record, as hvtool's formats take it.
using Cell = RecordCell;

// Appends the UTF-8 form of code page 437 bytes: bytes below 128 stay as
// they are (control codes included), the others become their characters
// (255 the no-break space).
void AppendCp437AsUtf8(std::string_view text, std::string& out);

// Text trimmed of blanks (code 32) at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace hv::output
