#include "convert/number_text.h"

#include <cstring>

namespace hv {
namespace {

NumberValue ValueOf(NumberType type, double d, float s, int16_t i, int32_t l, int64_t c) {
  switch (type) {
    case NumberType::kDouble:
      return NumberValue::Double(d);
    case NumberType::kSingle:
      return NumberValue::Single(s);
    case NumberType::kInteger:
      return NumberValue::Integer(i);
    case NumberType::kLong:
      return NumberValue::Long(l);
    default:
      return NumberValue::Currency(c);
  }
}

// Whether the number at the start of the text is 0: leading blanks, an
// optional sign, digits with at most one decimal point (an exponent cannot
// make a zero anything else). A text that starts with no number spells 0.
bool SpellsZero(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '1' && c <= '9') {
      return false;
    } else if (c != '0') {
      break;
    }
  }
  return true;
}

}  // namespace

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

namespace {

// The checked and justified text of a value whose section is plain with no
// text before its placeholders and only blanks after them (PlainNumberText),
// appended straight from its digits: the same text and report as the way
// below. False, with nothing appended, for any other value or section.
bool AppendJustifiedPlain(const NumberValue& value, const CompiledPicture& compiled,
                          size_t pictureSize, size_t width, NumberReport& report,
                          std::string& out) {
  char text[kPlainTextRoom];
  std::string_view trail;
  const int n = PlainNumberText(value, compiled, text, trail);
  if (n < 0) return false;
  const auto length = static_cast<size_t>(n);  // no blanks at either end
  if (pictureSize < length + trail.size()) {
    report.problem = NumberProblem::kTooShort;
    report.start = out.size();
    out.append(text, length);
    out.append(trail);
    return true;
  }
  const size_t shown = length < width ? length : width;
  out.append(width - shown, ' ');
  out.append(text, shown);
  return true;
}

size_t VisibleWidth(std::string_view picture) {
  size_t width = picture.size();
  while (width > 0 && picture[width - 1] == ' ') --width;
  return width;
}

// What every form shares once the picture is compiled: the check that the
// text fits, blank zero and the justification in the visible width. The
// text is formatted straight onto the end of out and then worked on there;
// no value (null) is a type letter that names no type.
NumberReport AppendCheckedValue(int16_t justify, int16_t blankZero, const NumberValue* value,
                                const CompiledPicture* compiled, std::string_view picture,
                                size_t width, std::string& out) {
  const size_t start = out.size();
  NumberReport report;
  if (compiled != nullptr && value != nullptr) {
    if (justify == 1 && blankZero == 0 &&
        AppendJustifiedPlain(*value, *compiled, picture.size(), width, report, out))
      return report;
    FormatNumberAppend(*value, *compiled, out);
  } else {
    report.problem = NumberProblem::kUnknownType;
    report.routine = kNumToStrRoutine;
  }
  if (picture.size() < out.size() - start) {
    report.problem = NumberProblem::kTooShort;
    report.start = start;
    return report;
  }
  if (blankZero != 0 && SpellsZero(std::string_view(out).substr(start))) {
    out.resize(start);
    out.append(picture.size(), ' ');
  }
  if (justify != 1) return report;
  // Right-justified in the visible width: trimmed, then cut or filled with
  // blanks on the left.
  size_t begin = start, end = out.size();
  while (begin < end && out[begin] == ' ') ++begin;
  // Trailing blanks eight at a time: a picture's blanks come after the
  // number.
  const char* data = out.data();
  while (end - begin >= 8) {
    uint64_t word;
    std::memcpy(&word, data + end - 8, 8);
    if (word != 0x2020202020202020ull) break;
    end -= 8;
  }
  while (end > begin && out[end - 1] == ' ') --end;
  const size_t length = end - begin < width ? end - begin : width;
  const size_t pad = width - length;
  if (start + width > out.size()) out.resize(start + width);
  std::memmove(out.data() + start + pad, out.data() + begin, length);
  std::memset(out.data() + start, ' ', pad);
  out.resize(start + width);
  return report;
}

// The same for the variable of a type letter.
NumberReport AppendChecked(int16_t justify, int16_t blankZero, std::string_view typeLetter,
                           const CompiledPicture* compiled, std::string_view picture, size_t width,
                           double doubleValue, float singleValue, int16_t integerValue,
                           int32_t longValue, int64_t currencyValue, std::string& out) {
  NumberType type{};
  if (!NumberTypeOf(typeLetter, type))
    return AppendCheckedValue(justify, blankZero, nullptr, compiled, picture, width, out);
  const NumberValue value =
      ValueOf(type, doubleValue, singleValue, integerValue, longValue, currencyValue);
  return AppendCheckedValue(justify, blankZero, &value, compiled, picture, width, out);
}

}  // namespace

void PreparePicture(std::string_view picture, PreparedPicture& prepared) {
  CompiledPicture compiled = CompilePicture(picture);  // raises before prepared changes
  prepared.compiled = std::move(compiled);
  prepared.text.assign(picture);
  prepared.width = VisibleWidth(picture);
}

NumberReport AppendNumberText(NumberFormatter& formatter, int16_t justify, int16_t blankZero,
                              std::string_view typeLetter, std::string_view picture,
                              double doubleValue, float singleValue, int16_t integerValue,
                              int32_t longValue, int64_t currencyValue, std::string& out) {
  NumberType type{};
  // An unknown letter leaves the picture alone, as it is never used.
  const CompiledPicture* compiled =
      NumberTypeOf(typeLetter, type) ? &formatter.pictures.Get(picture) : nullptr;
  return AppendChecked(justify, blankZero, typeLetter, compiled, picture, VisibleWidth(picture),
                       doubleValue, singleValue, integerValue, longValue, currencyValue, out);
}

NumberReport AppendNumberText(int16_t justify, int16_t blankZero, std::string_view typeLetter,
                              const PreparedPicture& picture, double doubleValue, float singleValue,
                              int16_t integerValue, int32_t longValue, int64_t currencyValue,
                              std::string& out) {
  return AppendChecked(justify, blankZero, typeLetter, &picture.compiled, picture.text,
                       picture.width, doubleValue, singleValue, integerValue, longValue,
                       currencyValue, out);
}

NumberReport AppendNumberValue(int16_t justify, int16_t blankZero, const NumberValue& value,
                               const PreparedPicture& picture, std::string& out) {
  return AppendCheckedValue(justify, blankZero, &value, &picture.compiled, picture.text,
                            picture.width, out);
}

}  // namespace hv
