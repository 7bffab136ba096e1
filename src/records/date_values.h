// Which fields are dates, and their values as ISO 8601 text: the one rule
// the typed values of a record (and hvtool schema's column types) follow.
//
// A field is a date when its picture shows it as one:
//   - a whole-number picture laid out as a YYYYMMDD number year first
//     ("0000-00-00", "0000/00/00"; a plain "00000000" is a number) on a
//     long, currency or double field: the number holds the date's digits;
//   - a picture with date codes ("dd/mm/yyyy", "yyyy-mm-dd hh:mm") on any
//     numeric field: the value is a count of days from 30 December 1899,
//     its fraction the time of day. Date codes alone make a date, date and
//     time codes a timestamp, time codes alone a time of day.
// Zero is no date (NULL), but a time of day of zero is midnight. A value that
// is not a date of the calendar (20241345, a day count outside the years
// 1753 to 2078 that a picture can show, a fraction in a YYYYMMDD number) is
// impossible: NULL in the output, and a reject for the export to list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/number_picture.h"
#include "records/record_line.h"

namespace hv {

enum class DateKind : uint8_t { kNone, kDate, kTimestamp, kTime };

struct DateRule {
  DateKind kind = DateKind::kNone;
  bool dayCount = false;  // days from 30 December 1899; else YYYYMMDD digits
};

// The rule of a field by its data type letter and its picture (as stored,
// and compiled).
DateRule DateRuleOf(char dataType, std::string_view picture, const CompiledPicture& compiled);

enum class DateValue : uint8_t {
  kNull,        // zero: no date
  kWritten,     // the ISO text appended
  kImpossible,  // not a date of the calendar; nothing appended
};

// Appends the value's ISO 8601 text: 2026-01-02, 2026-01-02T13:05:00 or
// 13:05:00.
DateValue AppendIsoDate(const DateRule& rule, char dataType, const FieldNumber& value,
                        std::string& out);

// "date", "timestamp", "time" or "" for kNone.
const char* DateKindName(DateKind kind);

// True when the picture (blanks around it ignored) is a date of digits:
// four, two and two digit places with "-", "/" or "." between them.
bool IsDigitDatePicture(std::string_view picture);

// A YYYYMMDD value is a date of the calendar (or 0, no date).
bool IsCalendarDate(int64_t value);

}  // namespace hv
