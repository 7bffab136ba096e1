// Numbers to text and back, pure: the formatter turns the variable named by
// a type letter into text by a picture, checks that the text fits the
// picture, can blank a zero and right-justifies the text in the picture's
// visible width; the reader takes the number a user typed, with whatever
// picture characters it holds, into the variable of a type letter. Neither
// shows anything: a number that does not fit its picture or a letter that
// names no type comes back as a NumberReport, and the caller decides what to
// show (screen/number_conversion.h shows the program's messages for them).
//
// Type letters: "N" double, "S" single, "I" 16-bit integer, "L" 32-bit
// integer, "$" currency (64-bit count of ten-thousandths).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/number_picture.h"

namespace hv {

// The type of a type letter; false for a letter that is not one of the five.
bool NumberTypeOf(std::string_view typeLetter, NumberType& type);

// What a conversion tells besides its text. Small on purpose: a caller
// that builds many lines keeps it per field and decides afterwards.
enum class NumberProblem : uint8_t {
  kNone,
  // The formatted text is longer than the picture (trailing blanks count).
  // The text was left as formatted, neither blanked nor justified.
  kTooShort,
  // The type letter is not one of the five, or (reading) the type cannot
  // hold the number.
  kUnknownType,
};

struct NumberReport {
  NumberProblem problem = NumberProblem::kNone;
  // kTooShort: where the formatted number starts in the output text; it
  // runs to the text's end.
  size_t start = 0;
  // kUnknownType: the name the program knows the routine by, for the
  // message that names it ("Convert#toStr" or "ConvertStrto#").
  const char* routine = "";
};

inline constexpr const char* kNumToStrRoutine = "Convert#toStr";
inline constexpr const char* kStrToNumRoutine = "ConvertStrto#";

// What the allocation-free form keeps between calls: compiled pictures.
struct NumberFormatter {
  PictureCache pictures;
};

// Formats the value argument of the type letter by the picture and appends
// the text to out; the other value arguments are not read. Allocates nothing
// per call in the steady state.
// An unknown letter reports kUnknownType (routine "Convert#toStr") and goes
// on with an empty text. A text longer than the picture reports kTooShort
// and stays as formatted. Blank zero (not 0): a text that spells 0 becomes
// blanks as long as the picture. Justify (1): the text, trimmed, is cut or
// blank-filled on the left to the picture's width without trailing blanks.
// A picture the formatter cannot use raises error 5.
NumberReport AppendNumberText(NumberFormatter& formatter, int16_t justify, int16_t blankZero,
                              std::string_view typeLetter, std::string_view picture,
                              double doubleValue, float singleValue, int16_t integerValue,
                              int32_t longValue, int64_t currencyValue, std::string& out);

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

// The same by a prepared picture. Same results as the form above.
NumberReport AppendNumberText(int16_t justify, int16_t blankZero, std::string_view typeLetter,
                              const PreparedPicture& picture, double doubleValue, float singleValue,
                              int16_t integerValue, int32_t longValue, int64_t currencyValue,
                              std::string& out);

// The same for a value already of its type (no type letter to read).
NumberReport AppendNumberValue(int16_t justify, int16_t blankZero, const NumberValue& value,
                               const PreparedPicture& picture, std::string& out);

// Reads a typed number. Keeps only the characters "-0123456789." of the
// text and reads an optional leading "-" and digits with at most one decimal
// point, stopping at the first character that cannot continue the number; no
// number reads as 0. The variable of the type letter takes the number:
// "N" as the nearest double, "S" the nearest single, "I" and "L" rounded to
// a whole number with halves to even, "$" rounded to ten-thousandths with
// halves to even. The other variables are not touched.
//
// An unknown letter reports kUnknownType (routine "ConvertStrto#") and
// writes nothing. A number the type cannot hold (40000 for "I", a double
// beyond its largest finite value) is refused the same way, the variable
// keeping its value. A number too small for the type to tell from 0 is
// stored as 0. kNone means the variable was written.
NumberReport ReadNumberText(std::string_view text, std::string_view typeLetter, double& doubleValue,
                            float& singleValue, int16_t& integerValue, int32_t& longValue,
                            int64_t& currencyValue);

}  // namespace hv
