/*
 * Applies the rules of a field type at two points of an edit. FilterTypedChar judges each typed
 * character without knowing the text around it, and FinishFieldText works once on the whole text
 * when the edit is over. Neither keeps any state.
 */
#include "input/field_types.h"

#include <string_view>

#include "environment/text_ops.h"
#include "platform/ascii.h"
#include "screen/number_conversion.h"

namespace hv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool OneOf(std::string_view chars, char c) { return chars.find(c) != std::string_view::npos; }

}  // namespace

bool IsNumericFieldType(const std::string& fieldType) {
  // The size check comes first, so an empty type is simply not numeric.
  return fieldType.size() == 1 && OneOf("NSIL$", fieldType[0]);
}

bool FilterTypedChar(const std::string& fieldType, char& c) {
  const std::string type = AsciiUpper(fieldType);
  if (type == "A") {
    if (c == ' ') return true;
    if (!IsAsciiLetter(c)) return false;
    c = AsciiUpper(c);
    return true;
  }
  if (type == "U" || type == "X") {
    c = AsciiUpper(c);
    return true;
  }
  if (type == "B" || type == "D" || type == "Z") return c == ' ' || IsDigit(c);
  if (type == "N") return OneOf(" +-.0123456789", c);
  if (type == "P") return OneOf(" +-.*:/0123456789", c);
  return true;
}

void FinishFieldText(ScreenRun& run, const std::string& fieldType, const std::string& picture,
                     bool blankZero, int16_t width, std::string& text) {
  if (fieldType == "Z") {
    // With width 5, "42" becomes "00042", while "0" or an empty text stays as it is.
    if (LeadingNumber(text) != 0) text = PadText(Pad::kZerosBefore, text, width);
  } else if (fieldType == "B" || fieldType == "R" || fieldType == "X") {
    text = PadText(Pad::kBlanksBefore, text, width);
  } else if (IsNumericFieldType(fieldType) && !TrimText(Trim::kBoth, picture).empty()) {
    double d = 0;
    float s = 0;
    int16_t i = 0;
    int32_t l = 0;
    int64_t c = 0;
    // Both conversions use "N" and the same five variables, so "S", "I", "L" and "$" are formatted
    // exactly like "N".
    ConvertStrToNum(run, text, "N", d, s, i, l, c);
    text = ConvertNumToStr(run, 1, blankZero ? 1 : 0, "N", picture, d, s, i, l, c);
  }
}

}  // namespace hv
