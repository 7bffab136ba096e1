// The field types of the input editor: which typed characters a type letter
// accepts, and what the text of a finished edit becomes.
//
// Typing filters by the upper-case form of the type; the final treatment
// compares the type exactly as the caller passed it, so a lower-case "z"
// filters digits but is not zero-filled.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen_run.h"

namespace hv {

// The numeric types "N", "S", "I", "L" and "$": their starting text loses
// its leading blanks and every ",", and a picture reformats their result.
bool IsNumericFieldType(const std::string& fieldType);

// Filters one typed character by the type's upper-case form. Returns false
// when the type drops it; otherwise c is the character to enter (upper-cased
// for "A", "U" and "X").
//   "A"            letters (to upper case) and the blank
//   "U", "X"       any character, to upper case
//   "B", "D", "Z"  digits and the blank
//   "N"            " +-.0123456789"
//   "P"            " +-.*:/0123456789"
//   anything else  any character
bool FilterTypedChar(const std::string& fieldType, char& c);

// The final treatment of the edited text, by the type as passed:
//   "Z"            zero-filled on the left to the width when its value is not 0
//   "B", "R", "X"  right-justified to the width
//   numeric types  with a non-blank picture: read back as a number
//                  (ConvertStrToNum, type "N") and formatted with the picture
//                  (ConvertNumToStr, type "N", right-justified), a zero shown
//                  as blanks when blankZero is set
// Other types keep the text.
void FinishFieldText(ScreenRun& run, const std::string& fieldType, const std::string& picture,
                     bool blankZero, int16_t width, std::string& text);

}  // namespace hv
