// The pieces a compiled picture is made of, shared by the picture's compiler
// and the formatters of number and date sections.
#pragma once

#include <cstdint>

namespace hv::picture {

enum ItemKind : uint8_t {
  kSkip,      // a "," that groups or scales: shows nothing itself
  kLiteral,   // literals[offset, offset + length)
  kZero,      // "0": a digit or 0
  kHash,      // "#": a digit or nothing
  kPoint,     // the decimal point
  kExpPlus,   // "E+": literals[offset] is the letter as written
  kExpMinus,  // "E-"
  kYear2,
  kYear4,
  kDay,
  kDay2,
  kDayName3,
  kDayName,
  kMonth,
  kMonth2,
  kMonthName3,
  kMonthName,
  kHour,
  kHour2,
  kMinute,
  kMinute2,
  kSecond,
  kSecond2,
  kAmPm,  // literals[offset, offset + 5) is "AM/PM" as written
  kAP,    // literals[offset, offset + 3) is "A/P" as written
};

// Which digits a placeholder stands for.
enum Part : uint8_t { kIntegerDigits, kFractionDigits, kExponentDigits };

enum SectionKind : uint8_t { kEmptySection, kLiteralSection, kNumberSection, kDateSection };

inline bool IsDateCode(uint8_t kind) { return kind >= kYear2; }

}  // namespace hv::picture
