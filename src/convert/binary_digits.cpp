#include "convert/binary_digits.h"

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>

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

// The common magnitudes in whole-number arithmetic. x is m times 2 to the
// power E - 52 with 2^52 <= m < 2^53, so 2^E <= x < 2^(E+1), and
// t = floor(E log10 2) gives 10^t <= x < 10^(t+2). Then n = floor(x 10^(15-t))
// has 16 or 17 digits, and its first 16 are floor(x 10^K) for the K that
// leaves 16 before the point. Of those the 16th decides the rounding to 15
// digits half away from zero: 5 or more is a half or above it, whatever
// follows. x 10^(15-t) is m 5^(15-t) / 2^(t+37-E), a product exact in 128
// bits, and the shift to the right floors the quotient.
__extension__ typedef unsigned __int128 Wide;

// From 2^-56 (1.4e-17) to below 2^53 (9.0e15): one place lower and the
// power of 5 no longer fits, one higher and the shift would be to the left.
constexpr int kFastLowest = -56;
constexpr int kFastHighest = 52;

constexpr int FloorLog10Pow2(int e) { return (e * 78913) >> 18; }

constexpr Wide Power(Wide base, int k) {
  Wide p = 1;
  for (int i = 0; i < k; ++i) p *= base;
  return p;
}

constexpr int kFastPowers = 15 - FloorLog10Pow2(kFastLowest) + 1;
constexpr std::array<Wide, kFastPowers> WidePowersOf5() {
  std::array<Wide, kFastPowers> p{};
  for (int i = 0; i < kFastPowers; ++i) p[static_cast<size_t>(i)] = Power(5, i);
  return p;
}
constexpr auto kWidePowersOf5 = WidePowersOf5();

// -1, 0 or 1 as 10^a is below, at or above 2^b: 5^a 2^(a-b) against 1.
constexpr int ComparePowers(int a, int b) {
  const int c = a - b;
  if (a >= 0 && c >= 0) return a == 0 && c == 0 ? 0 : 1;
  if (a >= 0) return Power(5, a) < Power(2, -c) ? -1 : Power(5, a) == Power(2, -c) ? 0 : 1;
  if (c <= 0) return -1;
  return Power(2, c) < Power(5, -a) ? -1 : 1;  // 2^c is never 5^-a
}

// The bounds the fast way rests on, for every E it takes: 10^t <= 2^E and
// 2^(E+1) <= 10^(t+2), a power of 5 below 2^75 (m 5^k below 2^128), and a
// shift to the right of 0 to 127 places; and the range takes in 1e-16 to
// 9e15.
constexpr bool FastRangeHolds() {
  for (int exponent = kFastLowest; exponent <= kFastHighest; ++exponent) {
    const int t = FloorLog10Pow2(exponent);
    const int k = 15 - t;
    const int shift = t + 37 - exponent;
    if (ComparePowers(t, exponent) > 0 || ComparePowers(t + 2, exponent + 1) < 0) return false;
    if (k < 0 || k >= kFastPowers || kWidePowersOf5[static_cast<size_t>(k)] >= Power(2, 75)) {
      return false;
    }
    if (shift < 0 || shift > 127) return false;
  }
  return ComparePowers(-16, kFastLowest) > 0 && 9 * Power(10, 15) < Power(2, kFastHighest + 1);
}
static_assert(FastRangeHolds());

constexpr uint64_t kTen15 = 1000000000000000u;
constexpr uint64_t kTen16 = 10000000000000000u;

constexpr std::array<std::array<uint8_t, 2>, 100> DigitPairs() {
  std::array<std::array<uint8_t, 2>, 100> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(i)] = {static_cast<uint8_t>(i / 10), static_cast<uint8_t>(i % 10)};
  }
  return pairs;
}
constexpr auto kDigitPairs = DigitPairs();

// Writes the 8 digits of v < 10^8 to out, most significant first, two at a
// time: v / 10^6 in fixed point with 54 bits after the point, rounded up,
// has the first two digits before the point and is above the exact value
// by less than 10^8 / 2^54, below 10^-8. Each step takes the fraction times
// 100, so the error grows to less than 10^-2 of a unit at the last pair,
// and no step's floor moves (each fraction lies at least 10^-6, 10^-4 or
// 10^-2 below the next whole, and the last is whole).
void PutEightDigits(uint32_t v, uint8_t* out) {
  constexpr uint64_t kScale = ((uint64_t{1} << 54) + 999999) / 1000000;
  constexpr uint64_t kFraction = (uint64_t{1} << 54) - 1;
  uint64_t f = v * kScale;
  std::memcpy(out, kDigitPairs[f >> 54].data(), 2);
  f = (f & kFraction) * 100;
  std::memcpy(out + 2, kDigitPairs[f >> 54].data(), 2);
  f = (f & kFraction) * 100;
  std::memcpy(out + 4, kDigitPairs[f >> 54].data(), 2);
  f = (f & kFraction) * 100;
  std::memcpy(out + 6, kDigitPairs[f >> 54].data(), 2);
}

// The place after the last digit that is not 0 among 8 digits at `digits`
// (digits are 0 to 9, so a digit is 0 when its byte is).
int EndOfDigits(const uint8_t* digits) {
  uint64_t word = 0;
  std::memcpy(&word, digits, 8);
  if constexpr (std::endian::native == std::endian::little) {
    return 8 - std::countl_zero(word) / 8;
  } else {
    return 8 - std::countr_zero(word) / 8;
  }
}

// For 2^kFastLowest <= x < 2^(kFastHighest+1), m and E (`exponent`) as
// above: n of 16 digits whose first 15 are x rounded to 15 digits, and the
// point of DecimalDigits.
void FastRounded(uint64_t m, int exponent, uint64_t& n, int& point) {
  const int t = FloorLog10Pow2(exponent);
  const int shift = t + 37 - exponent;
  n = static_cast<uint64_t>((Wide{m} * kWidePowersOf5[static_cast<size_t>(15 - t)]) >> shift);
  point = t + 1;
  if (n >= kTen16) {
    n /= 10;
    ++point;
  }
  // n has 16 digits, and the first 15 of n + 5 are n rounded to 15 away
  // from zero; 10^16 + 0 to 4 when that carries into a new place.
  n += 5;
  if (n >= kTen16) {
    n = kTen15;
    ++point;
  }
}

DecimalDigits FastDigits(uint64_t m, int exponent) {
  DecimalDigits d;
  uint64_t n = 0;
  FastRounded(m, exponent, n, d.point);
  const auto high = static_cast<uint32_t>(n / 100000000);
  const auto low = static_cast<uint32_t>(n % 100000000);
  PutEightDigits(high, d.digits);
  if (low < 10) {  // only the 16th digit, which goes
    d.count = EndOfDigits(d.digits);
  } else {
    PutEightDigits(low, d.digits + 8);
    d.digits[15] = 0;
    d.count = 8 + EndOfDigits(d.digits + 8);
  }
  return d;
}

}  // namespace

DecimalDigits DoubleDigits(double magnitude) {
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  if (exponent >= kFastLowest && exponent <= kFastHighest) {
    return FastDigits((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52), exponent);
  }
  return DoubleDigitsByText(magnitude);
}

bool DoubleDigitsWhole(double magnitude, uint64_t& digits, int& point) {
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  if (exponent < kFastLowest || exponent > kFastHighest) return false;
  uint64_t n = 0;
  FastRounded((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52), exponent, n, point);
  digits = n / 10;
  return true;
}

DecimalDigits DoubleDigitsByText(double magnitude) {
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
