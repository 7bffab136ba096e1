/*
 * Checks formatting by picture in four ways: a table of values with their exact text, a list of
 * pictures that must raise error 5, a cache put through three rounds of 100 pictures, and a
 * comparison of two routes to the same text. Calls go through FormatNumber, which returns the
 * text, and FormatNumberAppend, which adds it to a string and takes either a cache or a compiled
 * picture. The comparison copies a compiled picture, clears the copy's plain flags and requires
 * equal output, so it needs no expected strings.
 */
#include "convert/number_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace hv {
namespace {

// The type chosen here changes the digits that come out. C takes a raw count of ten-thousandths,
// so C(5) is 0.0005 while D(5) is 5, and S(16777216.0f) shows as 16777220 because a Single is cut
// to 7 digits before the picture is applied.
NumberValue D(double v) { return NumberValue::Double(v); }
NumberValue S(float v) { return NumberValue::Single(v); }
NumberValue I(int16_t v) { return NumberValue::Integer(v); }
NumberValue L(int32_t v) { return NumberValue::Long(v); }
NumberValue C(int64_t v) { return NumberValue::Currency(v); }

// The expected text is a std::string, not a const char*, because the "huge" row builds its 301
// characters at run time.
struct Case {
  const char* what;
  NumberValue value;
  const char* picture;
  std::string expected;
};

// The ends of the currency range, 922337203685477.5807 and -922337203685477.5808. They have 19
// digits, more than a double can hold, so a detour through double would change their last places.
constexpr int64_t kCurMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kCurMin = std::numeric_limits<int64_t>::min();
// One second as a fraction of a day. It has no exact binary form, so a formatter that cut instead
// of rounding to the nearest second could show 13:5:8 where 13:5:9 is expected.
constexpr double kSecond = 1.0 / 86400;

// Some rows fix the order of steps. -0.001 under "0.00;(0.00)" gives "(0.00)", so the section is
// chosen before rounding, yet -0.004 under "0.00" gives "0.00", so the minus is decided after it.
// An empty second section falls back to the first with a minus: -1 under "0.00;;\"zero\"" is
// "-1.00". A comma after the last integer place divides by 1000: 1234567 under "0," is 1234.567,
// shown as "1235". For dates the fraction counts forward even on negative days: -1.5 is day -1 at
// 12:00.
const Case kCases[] = {
    // Digit placeholders and the decimal point.
    {"zeros fill", D(5), "0000", "0005"},
    {"hashes show no zeros", D(5), "####", "5"},
    {"hash of zero", D(0), "#", ""},
    {"zero of zero", D(0), "0", "0"},
    {"no integer zero", D(0.5), "#.00", ".50"},
    {"integer zero", D(0.5), "0.00", "0.50"},
    {"fraction hashes", D(1.5), "0.##", "1.5"},
    {"point stays", D(1), "0.##", "1."},
    {"zero after hash", D(1.2), "0.#0", "1.20"},
    {"hash after zero", D(1.25), "0.0##", "1.25"},
    {"hash after zero unused", D(3), "0.0##", "3.0"},
    {"hashes rounded away", D(0.00049), "0.0##", "0.0"},
    {"hash digit inside zero places", D(0.25), "#.#0#", ".25"},
    {"hashes with exponent", D(12500), "0.##E+0", "1.25E+4"},
    {"integer digits never cut", I(12345), "00", "12345"},
    {"long digits never cut", L(-1234567), "00", "-1234567"},
    {"point without integer places", D(12.5), ".00", "12.50"},
    {"digits between literals", D(5551234567.0), "(###) ###-####", "(555) 123-4567"},
    // Thousands: grouping and scaling.
    {"grouping", D(1234567), "#,##0", "1,234,567"},
    {"grouping with decimals", D(1234567.891), "#,##0.00", "1,234,567.89"},
    {"grouping of filled zeros", D(5), "0,000", "0,005"},
    {"grouping beyond the places", L(-2147483647 - 1), "#,##0", "-2,147,483,648"},
    {"scaling at the end", D(1234567), "0,", "1235"},
    {"scaling twice with grouping", D(1234567890), "#,##0,,", "1,235"},
    {"scaling before the point", D(1234567), "0,.00", "1234.57"},
    {"scaling after the fraction", D(1234567), "0.0,,", "1.2"},
    {"comma before the digits shown", D(5), ",0", ",5"},
    {"comma between fraction places shown", D(1.25), "0.0,0", "1.2,5"},
    // Percent, exponent.
    {"percent", D(0.256), "0%", "26%"},
    {"percent with places", D(0.256), "0.0%", "25.6%"},
    {"exponent plus", D(12345), "0.00E+00", "1.23E+04"},
    {"exponent rounds half away", D(12355), "0.00E+00", "1.24E+04"},
    {"exponent minus shows minus", D(0.00012), "0.0E-00", "1.2E-04"},
    {"exponent minus hides plus", D(12000), "0.0e-0", "1.2e4"},
    {"exponent after carry", D(9.999), "0.00E+00", "1.00E+01"},
    {"exponent of zero", D(0), "0.00E+00", "0.00E+00"},
    {"exponent digits never cut", D(1e100), "0E+0", "1E+100"},
    {"negative exponent form", D(-12345), "0.00E+00", "-1.23E+04"},
    {"three integer places", D(12345), "##0.0E+0", "123.5E+2"},
    // Escapes, quotes, other characters, blanks.
    {"escapes", D(5), "\\#0\\%", "#5%"},
    {"quoted text", D(5), "\"Total: \"0.00", "Total: 5.00"},
    {"semicolon in quotes", D(5), "0 \"kg;\"", "5 kg;"},
    {"other characters", D(5), "*0/-+:()$", "*5/-+:()$"},
    {"minus in front of the text", D(-5), "$#,##0.00", "-$5.00"},
    {"trailing blanks kept", D(1.5), "#0.00   ", "1.50   "},
    {"leading blanks kept", D(1.5), "  0.0", "  1.5"},
    {"all blanks", D(-12.5), "     ", "     "},
    // Sections.
    {"second section for negatives", D(-1.5), "0.00;(0.00)", "(1.50)"},
    {"first section for positives", D(1.5), "0.00;(0.00)", "1.50"},
    {"zero without third section", D(0), "0.00;(0.00)", "0.00"},
    {"third section for zero", D(0), "0.00;(0.00);\"zero\"", "zero"},
    {"tiny negative takes the negative section", D(-0.001), "0.00;(0.00)", "(0.00)"},
    {"empty negative section", D(-1), "0.00;;\"zero\"", "-1.00"},
    {"empty zero section", C(0), "0;-0;", "0"},
    {"literal section shows no value", D(-5), "0;\"neg\"", "neg"},
    {"literal only picture loses the sign", D(-7), "abc", "abc"},
    // Rounding, half away from zero on the decimal digits.
    {"2.345", D(2.345), "0.00", "2.35"},
    {"-2.345", D(-2.345), "0.00", "-2.35"},
    {"half up", D(2.5), "0", "3"},
    {"half down", D(-2.5), "0", "-3"},
    {"exact eighth", D(0.125), "0.00", "0.13"},
    {"negative rounds to zero", D(-0.004), "0.00", "0.00"},
    {"negative half rounds away", D(-0.5), "0", "-1"},
    {"more digits than the picture", D(123.456), "0.00", "123.46"},
    // General form.
    {"general", D(1234567.891), "", "1234567.891"},
    {"general of a sum", D(0.1 + 0.2), "", "0.3"},
    {"general large", D(1e20), "", "1E+20"},
    {"general tiny", D(1.5e-7), "", "1.5E-07"},
    {"general small stays plain", D(0.0001), "", "0.0001"},
    {"general smaller", D(0.00001), "", "1E-05"},
    {"general negative", D(-2.5), "", "-2.5"},
    {"general zero", D(-0.0), "", "0"},
    {"general third", D(1.0 / 3), "", "0.333333333333333"},
    {"general integer", I(-32768), "", "-32768"},
    {"general currency", C(12345), "", "1.2345"},
    {"general currency fraction", C(-5000), "", "-0.5"},
    {"empty first section is general", D(-3.25), ";\"x\"", "x"},
    {"empty first section for positives", D(3.25), ";\"x\"", "3.25"},
    // Large and tiny doubles.
    {"huge", D(1e300), "0", "1" + std::string(300, '0')},
    {"fifteen digits", D(123456789012345678.0), "0", "123456789012346000"},
    {"tiny", D(1e-300), "0.00", "0.00"},
    {"tiny negative loses the sign", D(-1e-300), "0.00", "0.00"},
    {"tiny exponent", D(1e-300), "0.00E+00", "1.00E-300"},
    {"smallest", D(5e-324), "0.0E+0", "4.9E-324"},
    {"double places", D(0.1), "0.00000000000000000000", "0.10000000000000000000"},
    // Singles at their 7 digits.
    {"single tenth", S(0.1f), "0.000000000", "0.100000000"},
    {"single pi", S(3.14159265f), "0.00000000", "3.14159300"},
    {"single large", S(16777216.0f), "0", "16777220"},
    {"single third", S(1.0f / 3), "", "0.3333333"},
    // Currency, exact.
    {"currency max", C(kCurMax), "#,##0.0000", "922,337,203,685,477.5807"},
    {"currency min", C(kCurMin), "#,##0.0000", "-922,337,203,685,477.5808"},
    {"currency min general", C(kCurMin), "", "-922337203685477.5808"},
    {"currency max cents", C(kCurMax), "0.00", "922337203685477.58"},
    {"currency min whole", C(kCurMin), "0", "-922337203685478"},
    {"currency last place", C(5), "0.0000", "0.0005"},
    {"currency trailing zeros", C(-12000000), "#,##0.00", "-1,200.00"},
    {"currency tens of thousands", C(100000000), "", "10000"},
    {"long trailing zeros", L(2000000000), "#,##0", "2,000,000,000"},
    {"integer trailing zero", I(-320), "0000", "-0320"},
    {"currency half away", C(5), "0.000", "0.001"},
    {"currency negative half away", C(-5), "0.000", "-0.001"},
    {"currency rounds to zero", C(-4), "0.000", "0.000"},
    {"currency sign", C(123456), "$#,##0.00", "$12.35"},
    // Integers.
    {"integer minus", I(-7), "0000", "-0007"},
    {"integer min", I(-32768), "0", "-32768"},
    {"integer places", I(7), "0.00", "7.00"},
    // Dates and times: day 36526 is Saturday 1 January 2000.
    {"iso date", D(36526), "yyyy-mm-dd", "2000-01-01"},
    {"long date", D(36526), "dddd, mmmm d, yyyy", "Saturday, January 1, 2000"},
    {"short names", D(36527), "ddd dd-mmm-yy", "Sun 02-Jan-00"},
    {"month number", D(36526 + 40), "m/d/yy", "2/10/00"},
    {"twelve hours", D(36526.75), "h:mm AM/PM", "6:00 PM"},
    {"twelve hours lower", D(36526.25), "hh:mm am/pm", "06:00 am"},
    {"noon", D(36526.5), "h A/P", "12 P"},
    {"midnight", D(36526), "h a/p", "12 a"},
    {"twenty-four hours", D(36526.75), "hh:mm:ss", "18:00:00"},
    {"short codes", D(36526 + (13 * 3600 + 5 * 60 + 9) * kSecond), "h:m:s", "13:5:9"},
    {"minutes before seconds", D(36526 + 125 * kSecond), "mm:ss", "02:05"},
    {"nearest second", D(36526 + 86399.6 * kSecond), "yyyy-mm-dd hh:mm:ss", "2000-01-02 00:00:00"},
    {"day zero", D(0), "yyyy-mm-dd", "1899-12-30"},
    {"negative days keep the time", D(-1.5), "yyyy-mm-dd hh:mm", "1899-12-29 12:00"},
    {"first day", D(-53688), "dddd yyyy-mm-dd", "Monday 1753-01-01"},
    {"last day", D(65380.99), "dddd yyyy-mm-dd", "Saturday 2078-12-31"},
    {"currency day", C(365260000), "yyyy", "2000"},
    // Not numbers.
    {"nan", D(std::nan("")), "0.00", "NaN"},
    {"infinity", D(-std::numeric_limits<double>::infinity()), "0.00", "-Inf"},
};

// Runs each row twice, once without a cache and once through one cache shared by the whole table,
// so a stale or mixed-up compiled picture shows as a wrong text in a later row.
TEST(FormatNumber, TableOfPicturesAndValues) {
  // Declared outside the loop so that pictures used by several rows, such as "0.00", can be met
  // again after others have gone in between.
  PictureCache cache;
  std::string out;
  for (const Case& c : kCases) {
    EXPECT_EQ(FormatNumber(c.value, c.picture), c.expected) << c.what << ": " << c.picture;
    // Appending keeps what the string already holds. Without this the second row would compare
    // "00055" with "5".
    out.clear();
    FormatNumberAppend(c.value, c.picture, cache, out);
    EXPECT_EQ(out, c.expected) << c.what << " (cached): " << c.picture;
  }
}

// Errors come from two sources: a picture that cannot be compiled for any value, and a date code
// whose value lies outside the range of days. Both must arrive as a FatalError with the same
// number.
TEST(FormatNumber, UnusablePicturesRaiseError5) {
  // The value belongs to the row because some of these pictures are usable with another one:
  // "yyyy" formats day 36526 but raises for day 65381.
  struct Bad {
    NumberValue value;
    const char* picture;
  };
  // The day limits are tested one step outside: -53689 and 65381 fail here, while -53688 and
  // 65380.99 succeed in kCases. In the last row -60000 is negative, so it selects "yyyy" from
  // "0;yyyy" and fails on its day; a positive value would take the "0" section.
  const Bad kBad[] = {
      {D(1), "0;0;0;0"},      // four sections
      {D(1), "0;0;0;"},       // an empty fourth one counts too
      {D(1), "\"abc"},        // quote not closed
      {D(1), "0 \"a;b"},      // not closed across a ";"
      {D(1), "E+0"},          // no placeholder before the exponent
      {D(1), "0E0"},          // no sign after it
      {D(1), "0.0E"},         // nothing after it
      {D(1), "0.00 Net"},     // an unquoted e is an exponent too
      {D(1), "y"},            // a single y
      {D(1), "yyy"},          // yy and a single y
      {D(1), "0 yy"},         // date code with placeholders
      {D(1), "hh0"},          //
      {D(1), "dd.mm.yyyy"},   // date code with a decimal point
      {D(-53689), "yyyy"},    // 31 December 1752
      {D(65381), "yyyy"},     // 1 January 2079
      {D(1e300), "d"},        //
      {D(-60000), "0;yyyy"},  // the negative section holds the date
  };
  for (const Bad& b : kBad) {
    // The try sits inside the loop so that one picture's error does not end the test for the rows
    // after it.
    try {
      FormatNumber(b.value, b.picture);
      // Reached only when the call returned normally. ADD_FAILURE records the miss and lets the
      // loop go on, so one run names all the pictures that were wrongly accepted.
      ADD_FAILURE() << "no error for " << b.picture;
    } catch (const FatalError& e) {
      // Catching the type is not enough, since a FatalError can carry other numbers.
      EXPECT_EQ(e.number(), err::kInvalidArgument) << b.picture;
    }
  }
}

// The 100 pictures have one to seven zeros and k trailing blanks, so they are all different, but
// many differ only in blanks. With k = 9 the picture is "000" and nine blanks, and 7 must become
// "007" and nine blanks. A cache that ignored trailing blanks when looking up would return text of
// the wrong length.
TEST(FormatNumber, CacheKeepsPicturesApartAndAppends) {
  PictureCache cache;
  std::string out = "x";
  // The first round fills the cache past its capacity; the later ones ask again for pictures that
  // may have been dropped, so they also check that a reused place holds the right picture.
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 100; ++k) {  // more pictures than the cache holds
      const std::string picture = std::string(static_cast<size_t>(k % 7 + 1), '0') +
                                  std::string(static_cast<size_t>(k), ' ');
      // Cuts back to the leading "x", which must survive each append; the comparison below fails
      // if the call clears or overwrites earlier text.
      out.resize(1);
      FormatNumberAppend(I(7), picture, cache, out);
      // The reference text comes from the call that is not handed this cache, so an error in the
      // cache cannot hide on both sides.
      EXPECT_EQ(out, "x" + FormatNumber(I(7), picture)) << k;
    }
  }
}

}  // namespace
}  // namespace hv

namespace hv {
namespace {

// Plain number sections take a shortcut past the item-by-item layout; the
// shortcut must give the layout's text for every value. Each picture below
// is formatted both ways: as compiled, and with every section's shortcut
// turned off.
TEST(FormatNumber, PlainSectionsMatchTheLayout) {
  // Plain allows text before or after the placeholders and several sections, as "$#,##0.00" and
  // "0.00;(0.00)" show. The long run of zeros and the 16 to 18 decimal places ask for more places
  // than a 64-bit value has digits, which tests the filling on both sides.
  const char* const plain[] = {"0",
                               "#",
                               "000",
                               "##0",
                               "#,##0",
                               "#,###,##0",
                               "#0.0000",
                               "#,##0.00",
                               "##,##0.00",
                               "0.00",
                               "#.00",
                               "0.##",
                               "0.",
                               ".00",
                               "#.#0#",
                               "0#",
                               "#0#0",
                               "#,#0,0.0#0",
                               "0.00;(0.00)",
                               "#,##0.00;-#,##0.00;\"Zero\"",
                               "$#,##0.00",
                               "#,##0.00 CR",
                               "#,##0.00                 ",
                               "  0.0000000000000000##",
                               "0000000000000000000000000000000",
                               "#,##0.000000000000000000"};
  // What rules the shortcut out is something that changes the value (exponent, percent, scaling
  // comma) or text that breaks up the placeholders (a blank, a comma between decimals, a quoted
  // part).
  const char* const layoutOnly[] = {"0.0E+00", "0%", "#,##0,", "# ##0", "0.0,0", "0\"x\"0"};
  for (const char* p : plain) {
    const CompiledPicture compiled = CompilePicture(p);
    // Guards the comparison further down: if a picture stopped being plain, both sides there would
    // use the layout and agree without testing the shortcut.
    EXPECT_TRUE(compiled.sections[0].plain) << p;
  }
  for (const char* p : layoutOnly) EXPECT_FALSE(CompilePicture(p).sections[0].plain) << p;

  // Collected once and then formatted by every plain picture, more than ten thousand values in
  // all.
  std::vector<NumberValue> values;
  // Several counts sit beside a rounding step. As currency, 49 is 0.0049 and rounds to 0.00 at two
  // places, 50 is 0.0050 and rounds to 0.01, and 99995 is 9.9995, which carries into a new integer
  // digit as 10.00.
  for (int64_t v :
       {int64_t{0},      int64_t{1},       int64_t{-1},          int64_t{5},
        int64_t{49},     int64_t{50},      int64_t{-50},         int64_t{99},
        int64_t{999},    int64_t{1000},    int64_t{-1000},       int64_t{99995},
        int64_t{999999}, int64_t{1234567}, int64_t{-9876543210}, int64_t{123456789012345},
        kCurMax,         kCurMin,          kCurMax - 4999,       kCurMin + 1}) {
    values.push_back(C(v));
    // The narrowing keeps the low bits, which only yields more varied input: kCurMax becomes -1
    // here, and 1234567 becomes -10617 as a 16-bit value.
    values.push_back(L(static_cast<int32_t>(v)));
    values.push_back(I(static_cast<int16_t>(v)));
  }
  // The narrowed values above do not include these limits, since kCurMin narrows to 0. The minimum
  // matters because its magnitude does not fit its own type when the sign is removed.
  for (int32_t v : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    values.push_back(L(v));
  for (int16_t v : {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()})
    values.push_back(I(v));
  // These sit near carries and integer limits. 0.99995 carries to 1.0000 at four places, and
  // -0.00004 rounds to zero there and loses its minus. 9.999e18 is above the signed 64-bit
  // maximum, 1.8e19 is just below the unsigned one, and 1e20 is beyond both.
  for (double v : {0.0,
                   -0.0,
                   0.5,
                   0.05,
                   0.005,
                   0.0051,
                   0.0062,
                   1.25,
                   2.675,
                   34.17,
                   -34.17,
                   1e15,
                   999999999999999.9,
                   1e18,
                   9.999e18,
                   1.8e19,
                   1e19,
                   1e20,
                   1e-5,
                   1.5e-20,
                   123.456,
                   0.12345,
                   0.99995,
                   -0.00004,
                   5e-324}) {
    values.push_back(D(v));
    values.push_back(S(static_cast<float>(v)));
  }
  // A fixed seed makes each run use the same values, so a mismatch can be repeated. The
  // multiplication relies on unsigned wrap-around.
  uint64_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed;
  };
  for (int i = 0; i < 2000; ++i) {
    const uint64_t r = next();
    // Spreads the sizes: 0 to 18 picks the divisor below, so short numbers come up as often as
    // long ones. Taking r alone would give almost only 18 and 19 digit values.
    const int digits = static_cast<int>(next() % 19);
    // With digits = 2 the divisor is 10^16, which leaves at most three digits. Adding 0.5 before
    // the cast keeps a pow result slightly under the whole power from being cut to one less.
    const int64_t scaled = static_cast<int64_t>(r % 10'000'000'000'000'000'000ull) /
                           static_cast<int64_t>(std::pow(10.0, 18 - digits) + 0.5);
    // The top bit of r decides whether the sign is turned.
    const int64_t v = (r >> 63) != 0 ? -scaled : scaled;
    values.push_back(C(v));
    values.push_back(L(static_cast<int32_t>(v)));
    values.push_back(I(static_cast<int16_t>(v)));
    // Dividing by 10^0 to 10^7 moves the decimal point, so 1234567 may become 1234.567. Most such
    // quotients have no exact binary form, which exercises the choice of decimal digits.
    values.push_back(D(static_cast<double>(v) / std::pow(10.0, static_cast<double>(next() % 8))));
    values.push_back(S(static_cast<float>(v) / 1000.0f));
  }

  for (const char* p : plain) {
    const CompiledPicture shortcut = CompilePicture(p);
    CompiledPicture layout = shortcut;
    // Each section has its own flag, and a value's sign picks the section, so clearing only the
    // first would leave negative values on the shortcut.
    for (CompiledPicture::Section& s : layout.sections) s.plain = false;
    for (const NumberValue& v : values) {
      // Both start with a character of their own, so a route that disturbs text already in the
      // string is caught as well.
      std::string fast = "x", slow = "x";
      FormatNumberAppend(v, shortcut, fast);
      FormatNumberAppend(v, layout, slow);
      // ASSERT stops at the first mismatch, because one fault could otherwise print thousands of
      // lines. Both whole and real are printed since the type decides which of them carries the
      // value.
      ASSERT_EQ(fast, slow) << p << " type " << static_cast<int>(v.type) << " whole " << v.whole
                            << " real " << v.real;
    }
  }
}

}  // namespace
}  // namespace hv
