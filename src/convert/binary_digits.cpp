#include "convert/binary_digits.h"

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>

namespace hv {
namespace {

constexpr int kDoubleSignificant = 15;
constexpr int kSingleSignificant = 7;

void StripTrailingZeros(DecimalDigits& d) {
  while (d.count > 0 && d.digits[d.count - 1] == 0) --d.count;
}

// Reads the scientific text of std::to_chars ("1.2345e+02"): its first 24
// digits, cut off after those, and its exponent.
DecimalDigits ReadScientific(const char* p, const char* end) {
  DecimalDigits d;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.' && d.count < 24) d.digits[d.count++] = static_cast<uint8_t>(*p - '0');
  }
  int exponent = 0;
  if (p + 2 < end) {
    const bool negative = p[1] == '-';
    for (p += 2; p < end; ++p) exponent = exponent * 10 + (*p - '0');
    if (negative) exponent = -exponent;
  }
  d.point = exponent + 1;
  StripTrailingZeros(d);
  return d;
}

template <int N>
constexpr std::array<uint64_t, N> Powers(uint64_t base) {
  std::array<uint64_t, N> p{};
  p[0] = 1;
  for (int i = 1; i < N; ++i) p[i] = p[i - 1] * base;
  return p;
}
constexpr auto kPowersOf10 = Powers<20>(10);  // up to 10^19
constexpr auto kPowersOf5 = Powers<28>(5);    // up to 5^27

// The whole number `whole` times 10 to the power -decimals, cut to its
// first `keep` digits and rounded to `significant` of them: exact when the
// digits cut off lie after the first digit that decides the rounding.
DecimalDigits FromWhole(uint64_t whole, int decimals, int keep, int significant) {
  int length = 1;
  while (length < 20 && whole >= kPowersOf10[length]) ++length;
  if (length > keep) {
    whole /= kPowersOf10[length - keep];
    decimals -= length - keep;
  }
  DecimalDigits d = DigitsOfWhole(whole, decimals);
  RoundToPlaces(d, significant - d.point);
  return d;
}

// The digits of x with `precision` digits after the first, correctly
// rounded (an exact half to even).
DecimalDigits Written(double x, int precision) {
  char buf[800];  // a double's exact value has at most 767 significant digits
  return ReadScientific(
      buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision).ptr);
}

// x rounded correctly to `significant` digits, an exact half away from
// zero. x is m times 2 to the power e with m odd, and it can be a half only
// when its exact value has as few digits as a half of that place: for
// e < 0 its digits are those of m * 5^-e, taken when they fit in 64 bits,
// and for e >= 0 those of m * 2^e. Any other x is no half, and to_chars
// rounds it correctly.
DecimalDigits ExactOrWritten(double x, int significant) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const int biased = static_cast<int>(bits >> 52);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  if (e >= 0 && e < 11) return FromWhole(m << e, 0, significant + 1, significant);
  if (e < 0 && -e < 28 && m <= UINT64_MAX / kPowersOf5[-e]) {
    return FromWhole(m * kPowersOf5[-e], -e, significant + 1, significant);
  }
  return Written(x, significant - 1);
}

// x, a normal double, rounded to `significant` digits by way of its
// shortest text S. Whatever x, S lies within half a unit in x's last
// binary place, which is below 0.12 units in the 15th significant place
// (10^15 * 2^-53): S of no more digits than that is the answer. A longer S
// is the nearest decimal of its length to x, as std::to_chars chooses it
// (the binary places on both sides of x are as wide, except below a power
// of 2): so S lies within half a unit in its own last place, and when the
// digits it drops are not exactly a half, x lies on the same side of the
// half as S does, and S rounded is the answer. An S that ends in that 5
// may be x exactly, a half to take away from zero: every digit of x
// decides, and so it does below a power of 2, where the binary places
// below x are narrower.
DecimalDigits Rounded(double x, int significant) {
  char buf[32];
  DecimalDigits d = ReadScientific(
      buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr);
  if (d.count <= significant) return d;
  // S has no trailing zeros: it drops a half when it ends in a 5 after them.
  const bool half = d.count == significant + 1 && d.digits[significant] == 5;
  const bool powerOf2 = (std::bit_cast<uint64_t>(x) & ((uint64_t{1} << 52) - 1)) == 0;
  if (!half && !powerOf2) {
    RoundToPlaces(d, significant - d.point);
    return d;
  }
  return ExactOrWritten(x, significant);
}

}  // namespace

DecimalDigits DoubleDigits(double magnitude) {
  // Below the smallest normal double the binary places are fewer, and even
  // a short text can be far from the value (5e-324 for 4.94e-324).
  if (magnitude < DBL_MIN) return ExactOrWritten(magnitude, kDoubleSignificant);
  return Rounded(magnitude, kDoubleSignificant);
}

DecimalDigits SingleDigits(float magnitude) {
  // A single is m times 2 to the power e with m below 2^24. Most of them
  // have their first 8 digits in whole-number arithmetic: m shifted left
  // for e >= 0, or m times 10^12 shifted right, which keeps every digit
  // down to the 12th decimal place, the 8th significant digit of a value
  // from 0.00001 (the single nearest 0.0001 lies just below it).
  const uint32_t bits = std::bit_cast<uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  uint64_t m = bits & 0x7fffff;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000;
    e = biased - 150;
  }
  if (e >= 0 && e <= 40) {
    return FromWhole(m << e, 0, kSingleSignificant + 1, kSingleSignificant);
  }
  if (e < 0 && magnitude >= 1e-4f) {
    return FromWhole((m * kPowersOf10[12]) >> -e, 12, kSingleSignificant + 1, kSingleSignificant);
  }
  // The rest by way of the double that holds the single exactly.
  return Rounded(static_cast<double>(magnitude), kSingleSignificant);
}

}  // namespace hv
