// Numbers to text and back as the program's callers use them: Convert#toStr
// formats the variable named by a type letter with a picture, checks that the
// text fits the picture, can blank a zero and right-justifies the text in the
// picture's visible width; ConvertStrto# reads the number a user typed, with
// whatever picture characters it holds, into the variable of a type letter.
//
// Type letters: "N" double, "S" single, "I" 16-bit integer, "L" 32-bit
// integer, "$" currency (64-bit count of ten-thousandths).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/number_picture.h"
#include "screen/screen_run.h"

namespace hv {

// The type of a type letter; false for a letter that is not one of the five.
bool NumberTypeOf(std::string_view typeLetter, NumberType& type);

// Convert#toStr. Reads only the value argument of the type letter.
// An unknown letter shows message 108 (the letter, "Convert#toStr") and goes
// on with an empty text. A text longer than the picture (trailing blanks
// count) shows message 126 and is returned as formatted, neither blanked nor
// justified. Blank zero (not 0): a text that spells 0 becomes blanks as long
// as the picture. Justify (1): the text, trimmed, is cut or blank-filled on
// the left to the picture's width without trailing blanks.
// A picture the formatter cannot use raises error 5.
std::string ConvertNumToStr(ScreenRun& run, int16_t justify, int16_t blankZero,
                            const std::string& typeLetter, const std::string& picture,
                            double doubleValue, float singleValue, int16_t integerValue,
                            int32_t longValue, int64_t currencyValue);

// What the allocation-free form keeps between calls: compiled pictures.
struct NumberFormatter {
  PictureCache pictures;
};

// Convert#toStr appending its text to out; allocates nothing per call in the
// steady state (only a message, when one is shown, does).
void AppendNumToStr(ScreenRun& run, NumberFormatter& formatter, int16_t justify, int16_t blankZero,
                    std::string_view typeLetter, std::string_view picture, double doubleValue,
                    float singleValue, int16_t integerValue, int32_t longValue,
                    int64_t currencyValue, std::string& out);

// A picture compiled once for a caller that formats by it again and again
// (a field's picture, record after record): the text as given, trailing
// blanks included, its compiled form and its visible width.
struct PreparedPicture {
  std::string text;
  CompiledPicture compiled;
  size_t width = 0;  // the text without its trailing blanks
};

// Compiles the picture into prepared; an unusable picture raises error 5
// and leaves prepared as it was.
void PreparePicture(std::string_view picture, PreparedPicture& prepared);

// Convert#toStr by a prepared picture, appending to out. Same results as
// the form above.
void AppendNumToStr(ScreenRun& run, int16_t justify, int16_t blankZero, std::string_view typeLetter,
                    const PreparedPicture& picture, double doubleValue, float singleValue,
                    int16_t integerValue, int32_t longValue, int64_t currencyValue,
                    std::string& out);

// ConvertStrto#. Keeps only the characters "-0123456789." of the text and
// reads an optional leading "-" and digits with at most one decimal point,
// stopping at the first character that cannot continue the number; no
// number reads as 0. The variable of the type letter takes the number:
// "N" as the nearest double, "S" the nearest single, "I" and "L" rounded to
// a whole number with halves to even, "$" rounded to ten-thousandths with
// halves to even. The other variables are not touched.
//
// An unknown letter shows message 108 (the letter, "ConvertStrto#") and
// writes nothing. A number the type cannot hold (40000 for "I", a double
// beyond its largest finite value) is refused the same way: message 108
// with (the letter, "ConvertStrto#"), the variable keeps its value. A number
// too small for the type to tell from 0 is stored as 0.
// Returns true when the variable was written.
bool ConvertStrToNum(ScreenRun& run, std::string_view text, std::string_view typeLetter,
                     double& doubleValue, float& singleValue, int16_t& integerValue,
                     int32_t& longValue, int64_t& currencyValue);

}  // namespace hv
