#include "convert/binary_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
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

}  // namespace
}  // namespace hv
