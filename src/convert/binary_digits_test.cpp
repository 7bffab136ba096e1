#include "convert/binary_digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "convert/number_picture.h"

namespace hv {
namespace {

NumberValue D(double v) { return NumberValue::Double(v); }
NumberValue S(float v) { return NumberValue::Single(v); }

struct Case {
  const char* what;
  NumberValue value;
  const char* picture;
  const char* expected;
};

// Values whose shortest text ends in a 5 just after the significant digits,
// with the exact binary value on either side of that half.
const Case kCases[] = {
    {"double just below the half", D(2.000000000000005), "#0.00000000000000", "2.00000000000000"},
    {"double just above the half", D(2.000000000000015), "#0.00000000000000", "2.00000000000002"},
    {"double below the half, negative", D(-2.000000000000005), "#0.00000000000000",
     "-2.00000000000000"},
    {"double above the half at 1", D(1.000000000000005), "0.00000000000000", "1.00000000000001"},
    {"double below the half, fraction", D(0.3000000000000005), "0.000000000000000",
     "0.300000000000000"},
    {"double below the half, hundreds", D(123.4567890123455), "0.000000000000", "123.456789012345"},
    {"double above the half, hundreds", D(-123.4567890123465), "0.000000000000",
     "-123.456789012347"},
    {"double exact half goes away from zero", D(100000000000000.5), "0", "100000000000001"},
    {"double exact half, negative", D(-100000000000000.5), "0", "-100000000000001"},
    {"largest double", D(DBL_MAX), "0.00000000000000E+000", "1.79769313486232E+308"},
    {"largest double, negative", D(-DBL_MAX), "0.0E+0", "-1.8E+308"},
    {"smallest normal double", D(DBL_MIN), "0.00000000000000E+000", "2.22507385850720E-308"},
    {"smallest subnormal double", D(5e-324), "0.000E+000", "4.941E-324"},
    {"smallest subnormal double, negative", D(-5e-324), "0.000E+000", "-4.941E-324"},
    {"largest subnormal double", D(2.2250738585072009e-308), "0.00000000000000E+000",
     "2.22507385850720E-308"},
    {"double in general form", D(2.000000000000005), "", "2"},
    {"single just below the half", S(16777.215f), "#####0.00", "16777.21"},
    {"single just below the half, negative", S(-16777.215f), "#####0.00", "-16777.21"},
    {"single just above the half", S(16777.225f), "#####0.00", "16777.22"},
    {"single at 1, below", S(1.0000005f), "0.000000", "1.000000"},
    {"single at 1, above", S(1.0000015f), "0.000000", "1.000002"},
    {"single, fraction above", S(0.30000015f), "0.0000000", "0.3000002"},
    {"single, hundreds below", S(123.45675f), "0.0000", "123.4567"},
    {"single exact half goes away from zero", S(1048576.5f), "0", "1048577"},
    {"single exact half, negative", S(-1048576.5f), "0", "-1048577"},
    {"largest single", S(FLT_MAX), "0.000000E+00", "3.402823E+38"},
    {"largest single, negative", S(-FLT_MAX), "0.000000E+00", "-3.402823E+38"},
    {"smallest normal single", S(FLT_MIN), "0.000000E+00", "1.175494E-38"},
    {"smallest subnormal single", S(1.4e-45f), "0.000000E+00", "1.401298E-45"},
    {"single in general form", S(16777.215f), "", "16777.21"},
    {"single cent", S(12.34f), "0.00", "12.34"},
};

TEST(BinaryDigits, TableOfValuesNearTheHalf) {
  for (const Case& c : kCases) {
    EXPECT_EQ(FormatNumber(c.value, c.picture), c.expected) << c.what << ": " << c.picture;
  }
}

// The reference: every digit of the exact value, rounded half away from
// zero by hand.
std::string Reference(double x, int significant) {
  char buf[800];
  const char* end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 767).ptr;
  std::string digits;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits.push_back(*p);
  }
  int point = std::stoi(std::string(p + 1, end)) + 1;
  const bool up = digits[static_cast<size_t>(significant)] >= '5';
  digits.resize(static_cast<size_t>(significant));
  if (up) {
    int i = significant - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++point;
    } else {
      ++digits[static_cast<size_t>(i)];
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits + "e" + std::to_string(point);
}

std::string Shown(const DecimalDigits& d) {
  std::string s;
  for (int i = 0; i < d.count; ++i) s.push_back(static_cast<char>('0' + d.digits[i]));
  return s + "e" + std::to_string(d.point);
}

// The 16- or 8-digit decimal that ends in 5 after `significant` random
// digits, which lies on a half of the last significant place.
std::string HalfWay(std::mt19937_64& random, int significant, int exponent) {
  std::string s = std::to_string(1 + random() % 9) + ".";
  for (int i = 1; i < significant; ++i) s += std::to_string(random() % 10);
  return s + "5e" + std::to_string(exponent);
}

TEST(BinaryDigits, DoublesAgreeWithTheExactValue) {
  std::mt19937_64 random(16);
  for (int k = 0; k < 6000; ++k) {
    double x = 0;
    switch (k % 3) {
      case 0:  // anywhere, subnormals included (and now and then a power of 2)
        x = std::bit_cast<double>(random() & 0x7fefffffffffffffu);
        break;
      case 1:  // on or next to a half
      case 2: {
        const std::string text = HalfWay(random, 15, static_cast<int>(random() % 80) - 40);
        std::from_chars(text.data(), text.data() + text.size(), x);
        if (k % 6 == 2) x = std::nextafter(x, 0.0);
        if (k % 6 == 5) x = std::nextafter(x, DBL_MAX);
        break;
      }
    }
    if (k % 100 == 0) x = std::ldexp(1.0, static_cast<int>(random() % 2098) - 1074);
    if (x == 0) continue;
    EXPECT_EQ(Shown(DoubleDigits(x)), Reference(x, 15)) << x;
  }
}

TEST(BinaryDigits, SinglesAgreeWithTheExactValue) {
  std::mt19937_64 random(17);
  for (int k = 0; k < 6000; ++k) {
    float x = 0;
    switch (k % 3) {
      case 0:  // anywhere, subnormals included (and now and then a power of 2)
        x = std::bit_cast<float>(static_cast<uint32_t>(random() % 0x7f800000u));
        break;
      case 1:  // on or next to a half
      case 2: {
        const std::string text = HalfWay(random, 7, static_cast<int>(random() % 60) - 30);
        std::from_chars(text.data(), text.data() + text.size(), x);
        if (k % 6 == 2) x = std::nextafter(x, 0.0f);
        if (k % 6 == 5) x = std::nextafter(x, FLT_MAX);
        break;
      }
    }
    if (k % 100 == 0) x = std::ldexp(1.0f, static_cast<int>(random() % 277) - 149);
    if (x == 0) continue;
    EXPECT_EQ(Shown(SingleDigits(x)), Reference(x, 7)) << x;
  }
}

// Whole numbers that are exact halves: the single's whole-number way and
// the double's exact way.
TEST(BinaryDigits, ExactHalvesRoundAwayFromZero) {
  EXPECT_EQ(Shown(SingleDigits(8388607.5f)), "8388608e7");
  EXPECT_EQ(Shown(SingleDigits(0.03125f)), "3125e-1");
  EXPECT_EQ(Shown(DoubleDigits(0.5)), "5e0");
  EXPECT_EQ(Shown(DoubleDigits(562949953421312.5)), "562949953421313e15");
}

// The whole-number way of the common magnitudes against the way by text,
// which every double can take, digit for digit.
class FastAgainstText {
 public:
  void Check(double x) {
    ++checked_;
    const DecimalDigits fast = DoubleDigits(x);
    const DecimalDigits text = DoubleDigitsByText(x);
    bool same = fast.count == text.count && fast.point == text.point;
    for (int i = 0; same && i < fast.count; ++i) same = fast.digits[i] == text.digits[i];
    // The same digits as one whole number, where that way is taken.
    uint64_t whole = 0, expected = 0;
    int point = 0;
    const bool asWhole = DoubleDigitsWhole(x, whole, point);
    for (int i = 0; i < 15; ++i) expected = expected * 10 + static_cast<uint64_t>(text.Digit(i));
    if (asWhole) same = same && whole == expected && point == text.point;
    if (!same && ++failures_ <= 20) {
      ADD_FAILURE() << std::hexfloat << x << std::defaultfloat << " (" << x << "): " << Shown(fast)
                    << " against " << Shown(text) << ", exactly " << Reference(x, 15)
                    << (asWhole ? ", as a whole number " + std::to_string(whole) + " point " +
                                      std::to_string(point)
                                : "");
    }
  }
  // x and the doubles next to it on both sides.
  void CheckAround(double x) {
    Check(std::nextafter(x, 0.0));
    Check(x);
    Check(std::nextafter(x, DBL_MAX));
  }
  int Checked() const { return checked_; }
  int Failures() const { return failures_; }

 private:
  int checked_ = 0;
  int failures_ = 0;
};

// The range the whole-number way takes, from 2^-56 to below 2^53, and a
// little on either side.
constexpr int kLowestExponent = -60;
constexpr int kHighestExponent = 56;

uint64_t Pow10(int k) {
  uint64_t p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

TEST(BinaryDigits, RandomBitsAgreeWithTheWayByText) {
  std::mt19937_64 random(21);
  FastAgainstText check;
  for (int k = 0; k < 1000000; ++k) {
    const uint64_t biased =
        1023 + kLowestExponent + random() % (kHighestExponent - kLowestExponent);
    check.Check(std::bit_cast<double>(biased << 52 | (random() & ((uint64_t{1} << 52) - 1))));
  }
  EXPECT_EQ(check.Failures(), 0) << "of " << check.Checked();
}

// Prices, cents and the like: 1 to 17 random digits with the point anywhere
// from after them to 20 places before them, as the nearest double.
TEST(BinaryDigits, ShortDecimalsAgreeWithTheWayByText) {
  std::mt19937_64 random(22);
  FastAgainstText check;
  for (int k = 0; k < 300000; ++k) {
    const int length = 1 + static_cast<int>(random() % 17);
    const uint64_t whole = Pow10(length - 1) + random() % (Pow10(length) - Pow10(length - 1));
    const int decimals = static_cast<int>(random() % 21);
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%llue-%d",
                                static_cast<unsigned long long>(whole), decimals);
    double x = 0;
    std::from_chars(text, text + n, x);
    if (k % 8 == 0) {
      check.CheckAround(x);
    } else {
      check.Check(x);
    }
  }
  EXPECT_EQ(check.Failures(), 0) << "of " << check.Checked();
}

// m / 2^j whose exact value has 16 or 17 digits ending in 5: a half of the
// 15th or the 16th digit's place, with the doubles on either side of it.
TEST(BinaryDigits, ExactHalvesAgreeWithTheWayByText) {
  std::mt19937_64 random(23);
  FastAgainstText check;
  int halves = 0;
  for (int k = 0; k < 60000; ++k) {
    const int digits = 16 + k % 2;
    const int j = 1 + static_cast<int>(random() % 23);
    // m odd with m 5^j of `digits` digits, and m below 2^53.
    uint64_t five = 1;
    for (int i = 0; i < j; ++i) five *= 5;
    const uint64_t low = (Pow10(digits - 1) + five - 1) / five;
    const uint64_t high = std::min((Pow10(digits) - 1) / five, (uint64_t{1} << 53) - 1);
    if (low > high) continue;
    const uint64_t m = (low + random() % (high - low + 1)) | 1;
    if (m > high) continue;
    const double x = std::ldexp(static_cast<double>(m), -j);
    ++halves;
    check.CheckAround(x);
  }
  EXPECT_GT(halves, 50000);
  EXPECT_EQ(check.Failures(), 0) << "of " << check.Checked();
}

// Powers of 2 and of 10 and the doubles next to them, the 9s that carry
// into a new digit when rounded up (below each power of 10), and the edges
// of the whole-number range.
TEST(BinaryDigits, PowersAndEdgesAgreeWithTheWayByText) {
  FastAgainstText check;
  for (int e = kLowestExponent; e <= kHighestExponent; ++e) check.CheckAround(std::ldexp(1.0, e));
  for (int k = -18; k <= 17; ++k) {
    double x = std::pow(10.0, k);
    check.CheckAround(x);
    for (int step = 0; step < 300; ++step) check.Check(x = std::nextafter(x, 0.0));
    // 15 nines and a 4, a 5 or a 6 after them, and 16 nines.
    for (const char* nines :
         {"9.999999999999994", "9.999999999999995", "9.999999999999996", "9.999999999999999",
          "9.9999999999999949", "9.9999999999999951", "9.99999999999999499"}) {
      char text[48];
      const int n = std::snprintf(text, sizeof text, "%se%d", nines, k);
      double y = 0;
      std::from_chars(text, text + n, y);
      check.CheckAround(y);
    }
  }
  for (double x : {0x1p-56, 0x1p-55, 0x1p53, 0x1p52, 1e-17, 9e15, 1e15, 999999999999999.5,
                   999999999999999.4, 9007199254740991.0, 1125899906842623.9}) {
    check.CheckAround(x);
  }
  EXPECT_EQ(check.Failures(), 0) << "of " << check.Checked();
}

}  // namespace
}  // namespace hv
