/*
 * Turns number values into decimal digits, rounds them at a decimal place and writes them in
 * general form. Singles and doubles get their digits from the binary conversion already rounded,
 * while the other types go through DigitsOfWhole and then RoundToPlaces. Zero is held as count 0
 * with point 0, and AppendGeneralForm tests that count before it reads a digit. The sign is
 * dropped on the way in, so the caller hands it over separately for the text.
 */
#include "convert/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "convert/binary_digits.h"

namespace hv {
namespace {

void StripTrailingZeros(DecimalDigits& d) {
  while (d.count > 0 && d.digits[d.count - 1] == 0) --d.count;
  if (d.count == 0) d.point = 0;
}

// Subtracting in unsigned arithmetic gives 9223372036854775808 for the lowest int64_t, where -v
// would overflow.
uint64_t Magnitude(int64_t v) {
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

int SignificantDigits(NumberType type) {
  switch (type) {
    case NumberType::kInteger:
      return 5;
    case NumberType::kSingle:
      return 7;
    case NumberType::kCurrency:
      return 19;
    default:
      return 15;
  }
}

DecimalDigits DigitsOf(const NumberValue& value) {
  switch (value.type) {
    case NumberType::kSingle: {
      const float magnitude = std::fabs(static_cast<float>(value.real));
      return magnitude == 0 ? DecimalDigits{} : SingleDigits(magnitude);
    }
    case NumberType::kDouble: {
      const double magnitude = std::fabs(value.real);
      return magnitude == 0 ? DecimalDigits{} : DoubleDigits(magnitude);
    }
    default: {
      // Integers, longs and currency have no more digits than their
      // significant digits: exact as they are.
      DecimalDigits d =
          DigitsOfWhole(Magnitude(value.whole), value.type == NumberType::kCurrency ? 4 : 0);
      // RoundToPlaces adds the point back, so the number of digits it keeps is the significant
      // count itself.
      RoundToPlaces(d, SignificantDigits(value.type) - d.point);
      return d;
    }
  }
}

DecimalDigits DigitsOfWhole(uint64_t magnitude, int decimals) {
  DecimalDigits d;
  // Zero must leave here, as the loop below would divide it by ten forever.
  if (magnitude == 0) return d;
  // The trailing zeros go first, then the digits fill from the right.
  int zeros = 0;
  while (magnitude % 10 == 0) {
    magnitude /= 10;
    ++zeros;
  }
  uint8_t reversed[20];
  int n = 0;
  do {
    reversed[n++] = static_cast<uint8_t>(magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  d.count = n;
  for (int i = 0; i < n; ++i) d.digits[i] = reversed[n - 1 - i];
  // For 12500 with 4 decimals, n is 3 and zeros is 2, so point is 1: 0.125 times 10, or 1.25.
  d.point = n + zeros - decimals;
  return d;
}

void RoundToPlaces(DecimalDigits& d, int places) {
  const int keep = d.point + places;
  if (keep >= d.count) return;
  // The value is below a tenth of the last kept place, so it rounds to zero. A keep of 0 goes on,
  // because 0.5 to 0 places still becomes 1.
  if (keep < 0) {
    d.count = 0;
    d.point = 0;
    return;
  }
  const bool up = d.digits[keep] >= 5;
  d.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == 9) --i;
    // All kept digits were 9: 0.996 to 2 places becomes the single digit 1 with point 1.
    if (i < 0) {
      d.digits[0] = 1;
      d.count = 1;
      ++d.point;
    } else {
      ++d.digits[i];
      d.count = i + 1;
    }
  }
  // Cutting can expose zeros: 1.204 to 2 places leaves 1, 2, 0.
  StripTrailingZeros(d);
}

void AppendGeneralForm(const DecimalDigits& d, bool negative, int significant, std::string& out) {
  if (d.count == 0) {
    out.push_back('0');
    return;
  }
  if (negative) out.push_back('-');
  if (d.point > significant || d.point < -3) {
    out.push_back(static_cast<char>('0' + d.digits[0]));
    if (d.count > 1) out.push_back('.');
    for (int i = 1; i < d.count; ++i) out.push_back(static_cast<char>('0' + d.digits[i]));
    const int exponent = d.point - 1;
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    char buf[8];
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out.push_back('0');
    out.append(buf, std::to_chars(buf, buf + sizeof buf, magnitude).ptr);
    return;
  }
  if (d.point <= 0) {
    out.append("0.");
    out.append(static_cast<size_t>(-d.point), '0');
    for (int i = 0; i < d.count; ++i) out.push_back(static_cast<char>('0' + d.digits[i]));
    return;
  }
  // Digit gives 0 past the count, which restores the stripped zeros of 1200.
  for (int i = 0; i < d.point; ++i) out.push_back(static_cast<char>('0' + d.Digit(i)));
  if (d.count > d.point) {
    out.push_back('.');
    for (int i = d.point; i < d.count; ++i) out.push_back(static_cast<char>('0' + d.digits[i]));
  }
}

}  // namespace hv
