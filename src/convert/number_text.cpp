// Placeholder until the conversions land.
#include "convert/number_text.h"

namespace hv {

bool NumberTypeOf(std::string_view typeLetter, NumberType& type) {
  if (typeLetter.size() != 1) return false;
  switch (typeLetter[0]) {
    case 'N':
      type = NumberType::kDouble;
      return true;
    case 'S':
      type = NumberType::kSingle;
      return true;
    case 'I':
      type = NumberType::kInteger;
      return true;
    case 'L':
      type = NumberType::kLong;
      return true;
    case '$':
      type = NumberType::kCurrency;
      return true;
    default:
      return false;
  }
}

void AppendNumToStr(ScreenRun&, NumberFormatter& formatter, int16_t, int16_t,
                    std::string_view typeLetter, std::string_view picture, double d, float s,
                    int16_t i, int32_t l, int64_t c, std::string& out) {
  NumberType type;
  if (!NumberTypeOf(typeLetter, type)) return;
  NumberValue v = type == NumberType::kDouble    ? NumberValue::Double(d)
                  : type == NumberType::kSingle  ? NumberValue::Single(s)
                  : type == NumberType::kInteger ? NumberValue::Integer(i)
                  : type == NumberType::kLong    ? NumberValue::Long(l)
                                                 : NumberValue::Currency(c);
  FormatNumberAppend(v, picture, formatter.pictures, out);
}

std::string ConvertNumToStr(ScreenRun& run, int16_t justify, int16_t blankZero,
                            const std::string& typeLetter, const std::string& picture, double d,
                            float s, int16_t i, int32_t l, int64_t c) {
  NumberFormatter formatter;
  std::string out;
  AppendNumToStr(run, formatter, justify, blankZero, typeLetter, picture, d, s, i, l, c, out);
  return out;
}

bool ConvertStrToNum(ScreenRun&, std::string_view, std::string_view, double&, float&, int16_t&,
                     int32_t&, int64_t&) {
  return false;
}

}  // namespace hv
