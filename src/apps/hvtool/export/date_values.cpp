#include "apps/hvtool/export/date_values.h"

#include <cmath>

#include "apps/hvtool/data/number_check.h"
#include "convert/picture_dates.h"

namespace hv::tool {
namespace {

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
    if (n.c % 10000 != 0) return DateValue::kImpossible;
    digits = n.c / 10000;
  } else {
    if (!std::isfinite(n.d) || n.d != std::floor(n.d) || std::fabs(n.d) > 1e9)
      return DateValue::kImpossible;
    digits = static_cast<int64_t>(n.d);
  }
  if (digits == 0) return DateValue::kNull;
  if (!IsCalendarDate(digits) || digits > 99991231) return DateValue::kImpossible;
  AppendDay(static_cast<int>(digits / 10000), static_cast<int>(digits / 100 % 100),
            static_cast<int>(digits % 100), out);
  return DateValue::kWritten;
}

}  // namespace

DateRule DateRuleOf(char dataType, std::string_view picture, const CompiledPicture& compiled) {
  DateRule rule;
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

}  // namespace hv::tool
