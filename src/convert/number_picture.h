// The picture formatter: turns a value of one of the five numeric data types
// into text by a format picture ("#,##0.00", "0000", "0.00;(0.00)", "dd-mm-yyyy").
//
// A picture has up to three sections separated by ";": positive, negative,
// zero. One section serves every value; an empty second or third section
// leaves its values to the first, and an empty first section (like the
// empty picture) gives the general form ("1234.5", "-0.25", "1.5E+20").
// A negative value formatted by the first section gets "-" in front of the
// text, unless the digits shown are all zeros; the second section shows the
// value without sign. A section with no placeholders shows only its text.
//
// In a section "0" and "#" are digit placeholders (a digit or 0, a digit or
// nothing); integer digits are never cut, extra ones go before the first
// placeholder. "." is the decimal point. "," between integer placeholders
// groups thousands; after the last placeholder of the integer or the
// fraction digits it divides by 1000; elsewhere it is shown. "%" multiplies
// by 100 and is shown. "E+"/"E-" starts the exponent, whose "0" placeholders
// give its least number of digits. "\" shows the next character; double
// quotes enclose shown text. Every other character, blanks included, is
// copied, except the letters that are codes: "e" and the date and time codes
// yy, yyyy, d (day), dd, ddd ("Sat"), dddd ("Saturday"), m, mm, mmm ("Jan"),
// mmmm ("January"), h, hh, s, ss, AM/PM and A/P (shown in the picture's
// case; the hours then run 12, 1 ... 11). "m" and "mm" mean minutes after an
// hour code or before a seconds code. Date codes read the value as a day
// count from 30 December 1899 (day 0), the fraction as the time of day.
// Unusable pictures raise run-time error 5: more than three sections, an
// open quote, "E" without placeholders before it or a sign after it, a
// single "y", date codes with placeholders, a decimal point or an exponent.
//
// The value first becomes decimal digits with its type's significant digits
// (integer 5, long 15, single 7, double 15, currency 19); the picture's
// rounding then works on those digits, half away from zero. Currency is
// handled as an exact 64-bit count of ten-thousandths.
//
// Formatting is a hot path: compile a picture once (or let a PictureCache do
// it) and format into a caller's string, which then never allocates once its
// capacity has grown to the longest text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

enum class NumberType : uint8_t { kInteger, kLong, kSingle, kDouble, kCurrency };

// A value of one of the five numeric types.
struct NumberValue {
  NumberType type = NumberType::kDouble;
  int64_t whole = 0;  // kInteger, kLong, kCurrency (ten-thousandths)
  double real = 0;    // kDouble; kSingle holds the single's value exactly

  static NumberValue Integer(int16_t v) { return {NumberType::kInteger, v, 0}; }
  static NumberValue Long(int32_t v) { return {NumberType::kLong, v, 0}; }
  static NumberValue Single(float v) { return {NumberType::kSingle, 0, v}; }
  static NumberValue Double(double v) { return {NumberType::kDouble, 0, v}; }
  static NumberValue Currency(int64_t tenThousandths) {
    return {NumberType::kCurrency, tenThousandths, 0};
  }
};

// A picture taken apart once, ready to format any number of values.
// Build it with CompilePicture; its members are the formatter's own.
struct CompiledPicture {
  struct Item {
    uint8_t kind = 0;
    uint8_t part = 0;  // integer digits, fraction digits or exponent digits
    uint32_t length = 0;
    uint32_t offset = 0;  // into literals
  };
  struct Section {
    uint8_t kind = 0;               // empty, literal only, number, date
    uint32_t first = 0, count = 0;  // items
    int32_t intPlaces = 0, fracPlaces = 0, expPlaces = 0;
    int32_t fracZeros = 0;  // fraction placeholders up to and with the last "0"
    int32_t scale = 0;      // decimal digits to shift: +2 per "%", -3 per scaling ","
    bool grouping = false;
    bool exponent = false;
    bool twelveHour = false;  // AM/PM or A/P present
    // A plain number section: its placeholders (and grouping ",") with at
    // most a decimal point among them and a text before and after them (a
    // field's picture ends in the blanks that pad it), no exponent and no
    // scaling. It is formatted from the value as one whole number of its
    // last fraction place, without the item-by-item layout.
    bool plain = false;
    bool point = false;
    int32_t leadText = -1, trailText = -1;  // their literal items, or -1
    bool trailBlanks = false;               // the text after them is blanks, or none
    uint32_t zeroPlaces = 0;  // bit r: the integer placeholder r places from the right is "0"
  };
  std::string literals;
  std::vector<Item> items;
  Section sections[3];
  int16_t sectionCount = 0;  // 0 for the empty picture (general form)
};

// Takes a picture apart; an unusable picture raises error 5.
CompiledPicture CompilePicture(std::string_view picture);

// Appends the formatted value to out. Allocates nothing once out's capacity
// suffices. A date outside 1 January 1753 to 31 December 2078 raises error 5.
// A double or single that is not a finite number gives "NaN", "Inf" or
// "-Inf" whatever the picture.
void FormatNumberAppend(const NumberValue& value, const CompiledPicture& picture, std::string& out);

// The text of a value whose section is plain (Section::plain) with no text
// before its placeholders and only blanks after them (trail), without those
// blanks, written to `text` (room for kPlainTextRoom characters):
// FormatNumberAppend appends that text, then trail. Returns its length, or
// -1 for any other value or section (FormatNumberAppend then gives the
// text).
inline constexpr size_t kPlainTextRoom = 128;
int PlainNumberText(const NumberValue& value, const CompiledPicture& picture, char* text,
                    std::string_view& trail);

// A small cache of compiled pictures keyed by the picture's text, owned by
// the caller (an export keeps one for the whole run). Looking up a picture
// that is already cached allocates nothing.
class PictureCache {
 public:
  const CompiledPicture& Get(std::string_view picture);

 private:
  struct Entry {
    uint64_t hash = 0;
    std::string text;
    CompiledPicture compiled;
  };
  static constexpr size_t kCapacity = 64;
  std::vector<Entry> entries_;
  size_t last_ = 0;  // the entry found last: fields repeat record after record
  size_t next_ = 0;  // the entry replaced next once the cache is full
};

void FormatNumberAppend(const NumberValue& value, std::string_view picture, PictureCache& cache,
                        std::string& out);

// The convenient form: compiles the picture and returns the text.
std::string FormatNumber(const NumberValue& value, std::string_view picture);

}  // namespace hv
