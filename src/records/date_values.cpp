/*
 * Decides from a field's type letter and picture whether it holds a date, and writes such values
 * as ISO 8601 text. DateRuleOf settles the kind and how the number is to be read; AppendIsoDate
 * then applies that rule to a value, through DigitsDate when the decimal digits spell the date, or
 * through CalendarOfDayCount when the number counts days. The checks come before the first
 * character is appended, so the output string is unchanged unless kWritten is returned.
 */
#include "records/date_values.h"

#include <cmath>

#include "convert/picture_dates.h"

namespace hv {
namespace {

// Keeps just the tens and units: 7 gives "07" and 126 gives "26". The value must not be negative.
void TwoDigits(int value, std::string& out) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

void AppendDay(int year, int month, int day, std::string& out) {
  TwoDigits(year / 100, out);
  TwoDigits(year % 100, out);
  out.push_back('-');
  TwoDigits(month, out);
  out.push_back('-');
  TwoDigits(day, out);
}

void AppendTime(int hour, int minute, int second, std::string& out) {
  TwoDigits(hour, out);
  out.push_back(':');
  TwoDigits(minute, out);
  out.push_back(':');
  TwoDigits(second, out);
}

// The value as a number of the field's type: a day count, or YYYYMMDD.
double AsDouble(char dataType, const FieldNumber& n) {
  switch (dataType) {
    case 'I':
      return n.i;
    case 'L':
      return n.l;
    case 'S':
      return n.s;
    case '$':
      return static_cast<double>(n.c) / 10000.0;
    default:
      return n.d;
  }
}

DateValue DigitsDate(char dataType, const FieldNumber& n, std::string& out) {
  int64_t digits = 0;
  if (dataType == 'L') {
    digits = n.l;
  } else if (dataType == '$') {
    // Currency is held in ten-thousandths: 202401150000 stands for 20240115, and a remainder is a
    // fraction, which a date number cannot have.
    if (n.c % 10000 != 0) return DateValue::kImpossible;
    digits = n.c / 10000;
  } else {
    // These tests come before the cast below, because converting a NaN or a double beyond the
    // range of int64_t is undefined.
    if (!std::isfinite(n.d) || n.d != std::floor(n.d) || std::fabs(n.d) > 1e9)
      return DateValue::kImpossible;
    digits = static_cast<int64_t>(n.d);
  }
  if (digits == 0) return DateValue::kNull;
  // IsCalendarDate sets no upper limit on the year, while AppendDay writes four year digits, so
  // 100000101 (year 10000) is refused here.
  if (!IsCalendarDate(digits) || digits > 99991231) return DateValue::kImpossible;
  AppendDay(static_cast<int>(digits / 10000), static_cast<int>(digits / 100 % 100),
            static_cast<int>(digits % 100), out);
  return DateValue::kWritten;
}

}  // namespace

bool IsDigitDatePicture(std::string_view picture) {
  std::string_view p = picture;
  while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
  while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
  if (p.size() != 10) return false;
  for (size_t k = 0; k < p.size(); ++k) {
    const char c = p[k];
    if (k == 4 || k == 7) {
      if (c != '-' && c != '/' && c != '.') return false;
    } else if (c != '0' && c != '#') {
      return false;
    }
  }
  return p[4] == p[7];
}

bool IsCalendarDate(int64_t value) {
  if (value == 0) return true;
  if (value < 0) return false;
  const int64_t year = value / 10000, month = value / 100 % 100, day = value % 100;
  // The month must be known to be 1 to 12 before it indexes kDays. As an example of the whole
  // check, 20230229 splits into 2023, 2 and 29; 2023 is no leap year, so the last day is 28 and
  // the answer is false.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int64_t last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

DateRule DateRuleOf(char dataType, std::string_view picture, const CompiledPicture& compiled) {
  DateRule rule;
  // An int16_t cannot hold eight digits, and a float is exact for whole numbers only up to
  // 16777216, so "I" and "S" fields are left to the date codes.
  if (dataType == 'L' || dataType == '$' || dataType == 'N') {
    if (IsDigitDatePicture(picture)) {
      rule.kind = DateKind::kDate;
      return rule;
    }
  }
  switch (DatePartsOf(compiled)) {
    case PictureDateParts::kDate:
      rule.kind = DateKind::kDate;
      break;
    case PictureDateParts::kDateTime:
      rule.kind = DateKind::kTimestamp;
      break;
    case PictureDateParts::kTime:
      rule.kind = DateKind::kTime;
      break;
    default:
      return rule;
  }
  rule.dayCount = true;
  return rule;
}

DateValue AppendIsoDate(const DateRule& rule, char dataType, const FieldNumber& value,
                        std::string& out) {
  if (!rule.dayCount) return DigitsDate(dataType, value, out);
  const double days = AsDouble(dataType, value);
  // For a time of day zero is a real value, midnight, so it goes on to be written.
  if (days == 0 && rule.kind != DateKind::kTime) return DateValue::kNull;
  CalendarTime when;
  if (!CalendarOfDayCount(days, when)) return DateValue::kImpossible;
  if (rule.kind != DateKind::kTime) AppendDay(when.year, when.month, when.day, out);
  if (rule.kind == DateKind::kTimestamp) out.push_back('T');
  if (rule.kind != DateKind::kDate) AppendTime(when.hour, when.minute, when.second, out);
  return DateValue::kWritten;
}

const char* DateKindName(DateKind kind) {
  switch (kind) {
    case DateKind::kDate:
      return "date";
    case DateKind::kTimestamp:
      return "timestamp";
    case DateKind::kTime:
      return "time";
    default:
      return "";
  }
}

}  // namespace hv
