// The decimal digits of a binary floating-point value: the value the bits
// stand for exactly, rounded half away from zero to its type's significant
// digits (15 for a double, 7 for a single). The shortest text that reads
// back as the same value is not rounded instead, since that would round
// twice: 16777.215 is the shortest text of the single 16777.21484375, whose
// own 7 digits are 16777.21.
#pragma once

#include <cstdint>

#include "convert/decimal_digits.h"

namespace hv {

// For a finite value above zero.
DecimalDigits DoubleDigits(double magnitude);
DecimalDigits SingleDigits(float magnitude);

// DoubleDigits as a whole number, for the magnitudes it works out in whole
// numbers: the 15 significant digits (10^14 <= digits < 10^15; trailing
// zeros kept) and `point` as DecimalDigits has it, so the rounded value is
// digits times 10 to the power point - 15. False for the other magnitudes.
bool DoubleDigitsWhole(double magnitude, uint64_t& digits, int& point);

// The way every double can take, by its shortest text and, where that
// cannot decide, its exact value. DoubleDigits takes it outside the
// magnitudes it works out in whole numbers (from about 1.4e-17 to 9e15); the
// tests hold the two against each other.
DecimalDigits DoubleDigitsByText(double magnitude);

}  // namespace hv
