// Formatting a value by a compiled picture: choosing the section and laying
// the value's digits into the placeholders of a number section.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "convert/binary_digits.h"
#include "convert/decimal_digits.h"
#include "convert/number_picture.h"
#include "convert/picture_dates.h"
#include "convert/picture_items.h"

namespace hv {
namespace {

using namespace picture;
using Item = CompiledPicture::Item;
using Section = CompiledPicture::Section;

char DigitChar(int d) { return static_cast<char>('0' + d); }

// Lays out the digits of a number section. The integer digits fill the
// integer placeholders from the right, extra ones all going in front of the
// first; "0" shows a 0 where the value has no digit, "#" nothing.
class NumberLayout {
 public:
  NumberLayout(const CompiledPicture& pic, const Section& s, std::string& out)
      : pic_(pic), s_(s), out_(out) {}

  void Append(DecimalDigits d, bool minus) {
    Place(d);
    MakeRoom();
    // A sign only for digits that are not all zeros.
    if (minus && d_.count > 0) Put('-');
    ForEachItem([&](const Item& it) { Lay(it); });
    out_.resize(static_cast<size_t>(p_ - out_.data()));
  }

 private:
  // Scales and rounds the digits to the section's places, moving the point
  // to the integer placeholders when the section has an exponent.
  void Place(DecimalDigits d) {
    if (d.count > 0) d.point += s_.scale;
    if (s_.exponent) {
      if (d.count > 0) {
        exponent_ = d.point - s_.intPlaces;
        d.point = s_.intPlaces;
      }
      RoundToPlaces(d, s_.fracPlaces);
      if (d.count > 0 && d.point > s_.intPlaces) {  // 9.99 rounded up to 10.0
        exponent_ += d.point - s_.intPlaces;
        d.point = s_.intPlaces;
      }
    } else {
      RoundToPlaces(d, s_.fracPlaces);
    }
    d_ = d;
    intDigits_ = d.point > 0 ? d.point : 0;
    // The fraction shows up to its last "0" or its last digit that is not
    // 0, whichever comes later. The digits end with one that is not 0, and
    // rounding left none beyond the fraction placeholders.
    lastFraction_ = s_.fracZeros - 1;
    const int lastDigit = d.count - 1 - d.point;
    if (d.count > 0 && lastDigit > lastFraction_)
      lastFraction_ = lastDigit < s_.fracPlaces ? lastDigit : s_.fracPlaces - 1;
    const int expMagnitude = exponent_ < 0 ? -exponent_ : exponent_;
    expLength_ = static_cast<int>(
        std::to_chars(expBuf_, expBuf_ + sizeof expBuf_, expMagnitude).ptr - expBuf_);
  }

  // The text is written into room made at the end of out, then cut to its
  // length. Room: the sign, every literal, two characters (a digit and a
  // separator) and an exponent per item, and the integer digits beyond the
  // placeholders with their separators.
  void MakeRoom() {
    const int extra = intDigits_ - s_.intPlaces;
    const size_t base = out_.size();
    out_.resize(base + 1 + pic_.literals.size() + (2 + static_cast<size_t>(expLength_)) * s_.count +
                2 * static_cast<size_t>(extra > 0 ? extra : 0));
    p_ = out_.data() + base;
  }

  void Lay(const Item& it) {
    switch (it.kind) {
      case kLiteral:
        std::memcpy(p_, pic_.literals.data() + it.offset, it.length);
        p_ += it.length;
        break;
      case kZero:
      case kHash:
        if (it.part == kIntegerDigits) {
          if (intIndex_ == 0) LeadingIntegerDigits(intDigits_ - s_.intPlaces);
          IntegerPlace(it.kind, s_.intPlaces - 1 - intIndex_);
          ++intIndex_;
        } else if (it.part == kFractionDigits) {
          if (fracIndex_ <= lastFraction_) Put(DigitChar(d_.Digit(d_.point + fracIndex_)));
          ++fracIndex_;
        } else {
          ExponentPlace(it.kind);
        }
        break;
      case kPoint:
        if (s_.intPlaces == 0) LeadingIntegerDigits(intDigits_);
        Put('.');
        break;
      case kExpPlus:
      case kExpMinus:
        ExponentSign(it);
        break;
      default:
        break;
    }
  }

  // An exponent placeholder; the digits beyond the placeholders all go in
  // front of the first.
  void ExponentPlace(uint8_t kind) {
    const int right = s_.expPlaces - 1 - expIndex_;  // exponent places to the right
    if (expIndex_ == 0) {
      for (int k = 0; k < expLength_ - s_.expPlaces; ++k) Put(expBuf_[k]);
    }
    if (right < expLength_) {
      Put(expBuf_[expLength_ - 1 - right]);
    } else if (kind == kZero) {
      Put('0');
    }
    ++expIndex_;
  }

  // The exponent's letter and sign ("+" shown only for "e+"), and its
  // digits when the section has no exponent placeholders.
  void ExponentSign(const Item& it) {
    Put(pic_.literals[it.offset]);
    if (exponent_ < 0) {
      Put('-');
    } else if (it.kind == kExpPlus) {
      Put('+');
    }
    if (s_.expPlaces == 0) {
      std::memcpy(p_, expBuf_, static_cast<size_t>(expLength_));
      p_ += expLength_;
    }
  }

  template <typename F>
  void ForEachItem(F&& f) {
    const Item* it = pic_.items.data() + s_.first;
    for (const Item* end = it + s_.count; it != end; ++it) f(*it);
  }

  // The integer digit with `right` integer digits after it, and the
  // thousands separator that follows it when grouping.
  void IntegerDigit(char c, int right) {
    Put(c);
    if (s_.grouping && right > 0 && right % 3 == 0) Put(',');
  }

  // The integer digits beyond the placeholders: never cut.
  void LeadingIntegerDigits(int extra) {
    for (int k = 0; k < extra; ++k) IntegerDigit(DigitChar(d_.Digit(k)), intDigits_ - 1 - k);
  }

  void IntegerPlace(uint8_t kind, int right) {
    if (right < intDigits_) {
      IntegerDigit(DigitChar(d_.Digit(intDigits_ - 1 - right)), right);
    } else if (kind == kZero) {
      IntegerDigit('0', right);
    }
  }

  const CompiledPicture& pic_;
  const Section& s_;
  void Put(char c) { *p_++ = c; }

  std::string& out_;
  char* p_ = nullptr;  // where the next character goes, in the room made in out
  DecimalDigits d_;
  int intDigits_ = 0;
  int lastFraction_ = -1;
  int exponent_ = 0;
  char expBuf_[16] = {};  // the exponent's digits, without a sign
  int expLength_ = 0;
  int intIndex_ = 0, fracIndex_ = 0, expIndex_ = 0;  // placeholders laid so far
};

double AsDouble(const NumberValue& v) {
  switch (v.type) {
    case NumberType::kDouble:
    case NumberType::kSingle:
      return v.real;
    case NumberType::kCurrency:
      return static_cast<double>(v.whole) / 10000.0;
    default:
      return static_cast<double>(v.whole);
  }
}

bool IsFloat(const NumberValue& v) {
  return v.type == NumberType::kDouble || v.type == NumberType::kSingle;
}

constexpr uint64_t kPowersOf10[20] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};

// The magnitude of the value as a whole number of units of the last of
// `places` fraction places, rounded half away from zero as the layout
// rounds its digits; false when that does not fit in 64 bits.
bool ScaledMagnitude(const NumberValue& v, int places, uint64_t& scaled) {
  uint64_t digits = 0;
  int point = 0;
  if (v.type == NumberType::kDouble && v.real != 0 &&
      DoubleDigitsWhole(std::fabs(v.real), digits, point)) {
    // The 15 digits as a whole number of units of the last place, rounded
    // half up there as the digits are: the same number as below.
    const int shift = point - 15 + places;  // digits times 10^shift
    if (shift >= 0) {
      if (15 + shift > 19) return false;
      scaled = digits * kPowersOf10[shift];
    } else if (shift < -19) {
      scaled = 0;
    } else {
      const uint64_t unit = kPowersOf10[-shift];
      scaled = digits / unit + (digits % unit >= unit / 2 ? 1 : 0);
    }
    return scaled < kPowersOf10[19];
  }
  if (v.type == NumberType::kDouble || v.type == NumberType::kSingle) {
    DecimalDigits d = DigitsOf(v);
    RoundToPlaces(d, places);
    scaled = 0;
    if (d.count == 0) return true;
    const int length = d.point + places;  // the digits of the whole number
    if (length > 19) return false;
    for (int i = 0; i < length; ++i) scaled = scaled * 10 + d.Digit(i);
    return true;
  }
  // Integers, longs and currency are exact, with no more digits than their
  // significant digits.
  const uint64_t magnitude =
      v.whole < 0 ? uint64_t{0} - static_cast<uint64_t>(v.whole) : static_cast<uint64_t>(v.whole);
  const int decimals = v.type == NumberType::kCurrency ? 4 : 0;
  if (places >= decimals) {
    const uint64_t factor = kPowersOf10[places - decimals];
    if (magnitude > UINT64_MAX / factor) return false;
    scaled = magnitude * factor;
  } else {
    const uint64_t unit = kPowersOf10[decimals - places];
    scaled = magnitude / unit + (magnitude % unit >= unit / 2 ? 1 : 0);
  }
  return true;
}

// "00" to "99".
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the decimal digits of v (at least `width`, zeros in front; none
// for 0 and width 0) at the end of the buffer that ends at `end`, two at a
// time; returns where they start.
char* DigitsBefore(char* end, uint64_t v, int width) {
  char* p = end;
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs.data() + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs.data() + 2 * v, 2);
  } else if (v > 0) {
    *--p = DigitChar(static_cast<int>(v));
  }
  while (end - p < width) *--p = '0';
  return p;
}

// The sign and the digits of a plain section (Section::plain) laid out from
// the scaled magnitude into text (room for kPlainTextRoom characters): the
// text NumberLayout gives without the section's texts before and after its
// placeholders. Returns its length; the sign goes in front only when
// withSign (a section with a text before its placeholders shows the sign
// before that text).
size_t PlainBody(uint64_t scaled, bool minus, const Section& s, bool withSign, char* text) {
  const int places = s.fracPlaces;
  const uint64_t whole = scaled / kPowersOf10[places];
  const uint64_t fraction = scaled % kPowersOf10[places];
  char wholeText[20];
  char* const wholeEnd = wholeText + sizeof wholeText;
  const char* const wholeStart = whole == 0 ? wholeEnd : DigitsBefore(wholeEnd, whole, 0);
  const int intDigits = static_cast<int>(wholeEnd - wholeStart);
  char* p = text;
  if (withSign && minus && scaled != 0) *p++ = '-';
  // Integer digits, every one the value has, then "0" for each "0"
  // placeholder beyond them; "," after a digit with a multiple of three
  // digits after it when grouping.
  for (int right = std::max(intDigits, s.intPlaces) - 1; right >= 0; --right) {
    if (right < intDigits) {
      *p++ = wholeStart[intDigits - 1 - right];
    } else if ((s.zeroPlaces >> right) & 1u) {
      *p++ = '0';
    } else {
      continue;
    }
    if (s.grouping && right > 0 && right % 3 == 0) *p++ = ',';
  }
  if (s.point) *p++ = '.';
  // The fraction up to its last "0" or its last digit that is not 0,
  // whichever comes later.
  if (places > 0) {
    int shown = s.fracZeros;
    if (fraction != 0) {
      uint64_t f = fraction;
      int trailing = 0;
      while (f % 10 == 0) {
        f /= 10;
        ++trailing;
      }
      shown = std::max(shown, places - trailing);
    }
    char fractionText[20];
    char* const fractionEnd = fractionText + sizeof fractionText;
    const char* digits = DigitsBefore(fractionEnd, fraction, places);
    std::memcpy(p, digits, static_cast<size_t>(shown));
    p += shown;
  }
  return static_cast<size_t>(p - text);
}

std::string_view LiteralOf(const CompiledPicture& pic, int32_t item) {
  if (item < 0) return {};
  const Item& it = pic.items[static_cast<size_t>(item)];
  return std::string_view(pic.literals).substr(it.offset, it.length);
}

// A plain section laid out from the scaled magnitude: the same text as
// NumberLayout gives.
void AppendPlain(uint64_t scaled, bool minus, const CompiledPicture& pic, const Section& s,
                 std::string& out) {
  if (minus && scaled != 0) out.push_back('-');
  out.append(LiteralOf(pic, s.leadText));
  char text[kPlainTextRoom];
  out.append(text, PlainBody(scaled, minus, s, false, text));
  out.append(LiteralOf(pic, s.trailText));
}

// The section a value takes: negative values the second and zero the third,
// when they are there and not empty; otherwise the first, with a minus sign
// in front of a negative value (minus).
int SectionOf(const NumberValue& value, const CompiledPicture& picture, bool& minus) {
  const bool negative = IsFloat(value) ? value.real < 0 : value.whole < 0;
  const bool zero = IsFloat(value) ? value.real == 0 : value.whole == 0;
  const int n = picture.sectionCount;
  int index = 0;
  if (negative && n >= 2 && picture.sections[1].kind != kEmptySection) {
    index = 1;
  } else if (zero && n >= 3 && picture.sections[2].kind != kEmptySection) {
    index = 2;
  }
  minus = negative && index == 0;
  return index;
}

}  // namespace

int PlainNumberText(const NumberValue& value, const CompiledPicture& picture, char* text,
                    std::string_view& trail) {
  if (picture.sectionCount == 0 || (IsFloat(value) && !std::isfinite(value.real))) return -1;
  bool minus = false;
  const Section& s = picture.sections[SectionOf(value, picture, minus)];
  uint64_t scaled = 0;
  if (s.kind != kNumberSection || !s.plain || s.leadText >= 0 || !s.trailBlanks ||
      !ScaledMagnitude(value, s.fracPlaces, scaled))
    return -1;
  trail = LiteralOf(picture, s.trailText);
  return static_cast<int>(PlainBody(scaled, minus, s, true, text));
}

void FormatNumberAppend(const NumberValue& value, const CompiledPicture& picture,
                        std::string& out) {
  if (IsFloat(value) && !std::isfinite(value.real)) {
    out.append(std::isnan(value.real) ? "NaN" : value.real < 0 ? "-Inf" : "Inf");
    return;
  }
  bool minus = false;
  const int index = SectionOf(value, picture, minus);
  if (picture.sectionCount == 0 || picture.sections[index].kind == kEmptySection) {
    AppendGeneralForm(DigitsOf(value), minus, SignificantDigits(value.type), out);
    return;
  }
  const Section& s = picture.sections[index];
  switch (s.kind) {
    case kDateSection:
      AppendDateSection(AsDouble(value), picture, s, out);
      break;
    case kNumberSection: {
      uint64_t scaled = 0;
      if (s.plain && ScaledMagnitude(value, s.fracPlaces, scaled)) {
        AppendPlain(scaled, minus, picture, s, out);
      } else {
        NumberLayout(picture, s, out).Append(DigitsOf(value), minus);
      }
      break;
    }
    default:  // literals only: the value does not show
      for (uint32_t k = s.first; k < s.first + s.count; ++k) {
        const Item& it = picture.items[k];
        if (it.kind == kLiteral) out.append(picture.literals, it.offset, it.length);
        if (it.kind == kPoint) out.push_back('.');
      }
      break;
  }
}

}  // namespace hv
