// Reading a typed number: the number in a text, whatever picture characters
// it also holds, into the variable of a type letter.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "convert/number_text.h"

namespace hv {
namespace {

// The number the text spells once only "-0123456789." are kept: an
// optional "-", then digits with at most one decimal point.
struct ReadNumber {
  std::string text;  // the kept characters that make the number
  bool negative = false;
  std::string_view whole, fraction;  // digits before and after the point
};

ReadNumber Read(std::string_view typed) {
  ReadNumber n;
  for (const char c : typed) {
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) n.text.push_back(c);
  }
  size_t i = 0;
  if (!n.text.empty() && n.text[0] == '-') {
    n.negative = true;
    i = 1;
  }
  const size_t wholeStart = i;
  while (i < n.text.size() && n.text[i] >= '0' && n.text[i] <= '9') ++i;
  const size_t wholeEnd = i;
  size_t fractionStart = i;
  if (i < n.text.size() && n.text[i] == '.') {
    fractionStart = ++i;
    while (i < n.text.size() && n.text[i] >= '0' && n.text[i] <= '9') ++i;
  }
  n.text.resize(i);
  const std::string_view all(n.text);
  n.whole = all.substr(wholeStart, wholeEnd - wholeStart);
  n.fraction = all.substr(fractionStart, i - fractionStart);
  return n;
}

bool HasNonZero(std::string_view digits) { return digits.find_first_not_of('0') != digits.npos; }

// The nearest double or single; false when the number is beyond the type's
// largest finite value. One too small to tell from 0 reads as 0.
template <typename Float>
bool ToFloat(const ReadNumber& n, Float& value) {
  if (n.whole.empty() && n.fraction.empty()) {
    value = 0;
    return true;
  }
  Float v = 0;
  const auto [ptr, ec] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), v);
  (void)ptr;
  if (ec != std::errc() || !std::isfinite(v)) {
    if (HasNonZero(n.whole)) return false;
    v = 0;
  }
  value = v == 0 ? Float(0) : v;
  return true;
}

// The number times 10^decimals rounded to a whole number, halves to even;
// false when its magnitude passes the limit of its sign.
bool ToScaled(const ReadNumber& n, int decimals, uint64_t positiveLimit, int64_t& value) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t magnitude = 0;
  auto push = [&](char c) {
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (magnitude > (kMax - d) / 10) return false;
    magnitude = magnitude * 10 + d;
    return true;
  };
  for (const char c : n.whole) {
    if (!push(c)) return false;
  }
  for (int k = 0; k < decimals; ++k) {
    if (!push(static_cast<size_t>(k) < n.fraction.size() ? n.fraction[k] : '0')) return false;
  }
  const size_t at = static_cast<size_t>(decimals);
  if (at < n.fraction.size()) {
    const char next = n.fraction[at];
    const bool beyondHalf = HasNonZero(n.fraction.substr(at + 1));
    if (next > '5' || (next == '5' && (beyondHalf || magnitude % 2 == 1))) {
      if (magnitude == kMax) return false;
      ++magnitude;
    }
  }
  const uint64_t limit = n.negative ? positiveLimit + 1 : positiveLimit;
  if (magnitude > limit) return false;
  value =
      n.negative ? static_cast<int64_t>(uint64_t{0} - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

}  // namespace

NumberReport ReadNumberText(std::string_view text, std::string_view typeLetter, double& doubleValue,
                            float& singleValue, int16_t& integerValue, int32_t& longValue,
                            int64_t& currencyValue) {
  NumberType type{};
  bool stored = false;
  if (NumberTypeOf(typeLetter, type)) {
    const ReadNumber n = Read(text);
    int64_t scaled = 0;
    switch (type) {
      case NumberType::kDouble:
        stored = ToFloat(n, doubleValue);
        break;
      case NumberType::kSingle:
        stored = ToFloat(n, singleValue);
        break;
      case NumberType::kInteger:
        stored = ToScaled(n, 0, std::numeric_limits<int16_t>::max(), scaled);
        if (stored) integerValue = static_cast<int16_t>(scaled);
        break;
      case NumberType::kLong:
        stored = ToScaled(n, 0, std::numeric_limits<int32_t>::max(), scaled);
        if (stored) longValue = static_cast<int32_t>(scaled);
        break;
      case NumberType::kCurrency:
        stored = ToScaled(n, 4, std::numeric_limits<int64_t>::max(), currencyValue);
        break;
    }
  }
  NumberReport report;
  if (!stored) {
    report.problem = NumberProblem::kUnknownType;
    report.routine = kStrToNumRoutine;
  }
  return report;
}

}  // namespace hv
