// The conversions as the program's callers use them: Convert#toStr and
// ConvertStrto# are the pure conversions of convert/number_text.h together
// with the messages they show. A number longer than its picture shows
// message 126 (the picture, the type letter and the formatted number); a
// type letter that names no type, or a typed number its type cannot hold,
// shows message 108 (the letter and the routine's name). The message is shown
// once the conversion is done, before the call returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/number_text.h"
#include "screen/screen_run.h"

namespace hv {

// Shows the message of a conversion's report, nothing for kNone. typeLetter
// and picture are the conversion's; out is the text it appended to (for
// kTooShort the formatted number is out from report.start on).
void ShowNumberReport(ScreenRun& run, const NumberReport& report, std::string_view typeLetter,
                      std::string_view picture, std::string_view out);

// Convert#toStr: formats the value argument of the type letter by the
// picture (AppendNumberText) and returns the text. An unknown letter shows
// message 108 (the letter, "Convert#toStr") and goes on with an empty text.
// A text longer than the picture (trailing blanks count) shows message 126
// and is returned as formatted, neither blanked nor justified. Blank zero
// (not 0): a text that spells 0 becomes blanks as long as the picture.
// Justify (1): the text, trimmed, is cut or blank-filled on the left to the
// picture's width without trailing blanks. A picture the formatter cannot
// use raises error 5.
std::string ConvertNumToStr(ScreenRun& run, int16_t justify, int16_t blankZero,
                            const std::string& typeLetter, const std::string& picture,
                            double doubleValue, float singleValue, int16_t integerValue,
                            int32_t longValue, int64_t currencyValue);

// Convert#toStr appending its text to out; allocates nothing per call in the
// steady state (only a message, when one is shown, does).
void AppendNumToStr(ScreenRun& run, NumberFormatter& formatter, int16_t justify, int16_t blankZero,
                    std::string_view typeLetter, std::string_view picture, double doubleValue,
                    float singleValue, int16_t integerValue, int32_t longValue,
                    int64_t currencyValue, std::string& out);

// Convert#toStr by a prepared picture, appending to out. Same results as
// the form above.
void AppendNumToStr(ScreenRun& run, int16_t justify, int16_t blankZero, std::string_view typeLetter,
                    const PreparedPicture& picture, double doubleValue, float singleValue,
                    int16_t integerValue, int32_t longValue, int64_t currencyValue,
                    std::string& out);

// ConvertStrto#: reads the typed number into the variable of the type letter
// (ReadNumberText). An unknown letter, or a number the type cannot hold,
// shows message 108 (the letter, "ConvertStrto#") and writes nothing.
// Returns true when the variable was written.
bool ConvertStrToNum(ScreenRun& run, std::string_view text, std::string_view typeLetter,
                     double& doubleValue, float& singleValue, int16_t& integerValue,
                     int32_t& longValue, int64_t& currencyValue);

}  // namespace hv
