// A value as decimal digits: what the picture formatter rounds, shifts and
// lays out. Digits are exact decimal, so rounding on them is exact too.
#pragma once

#include <cstdint>
#include <string>

#include "convert/number_picture.h"

namespace hv {

struct DecimalDigits {
  uint8_t digits[24] = {};  // 0 to 9, most significant first, no trailing zeros
  int count = 0;            // 0 for the value zero
  int point = 0;            // value = 0.d1d2... times 10 to the power point

  int Digit(int index) const { return index >= 0 && index < count ? digits[index] : 0; }
};

// The significant digits of each type: integer 5, long 15, single 7,
// double 15, currency 19.
int SignificantDigits(NumberType type);

// The magnitude of a finite value, rounded to its type's significant digits.
DecimalDigits DigitsOf(const NumberValue& value);

// The digits of `whole` times 10 to the power -decimals, exactly.
DecimalDigits DigitsOfWhole(uint64_t whole, int decimals);

// Rounds half away from zero to `places` digits after the decimal point
// (a negative count rounds to tens, hundreds...).
void RoundToPlaces(DecimalDigits& d, int places);

// The general form of the empty picture: "-" when negative, the digits with
// a decimal point where needed ("1234.5", "0.25"), or "1.5E+20" and
// "1E-05" for magnitudes that plain digits would not show well.
void AppendGeneralForm(const DecimalDigits& d, bool negative, int significant, std::string& out);

}  // namespace hv
