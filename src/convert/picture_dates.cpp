#include "convert/picture_dates.h"

#include <cmath>

#include "convert/picture_items.h"
#include "platform/errors.h"

namespace hv {
namespace {

using namespace picture;

constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar.
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, which puts the leap day at the end
  // of the counted year.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to make this a floor.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1970, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
  // 719468 gives 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct Civil {
  int year, month, day;
};

constexpr Civil CivilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of doe before dividing by 365, so the last day of a leap year stays in
  // its own year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

constexpr long long kDayZero = DaysFromCivil(1899, 12, 30);
constexpr long long kFirstDay = DaysFromCivil(1753, 1, 1) - kDayZero;
constexpr long long kLastDay = DaysFromCivil(2078, 12, 31) - kDayZero;

// Writes 7 as "7", or as "07" with twoDigits. A year goes out in two halves: 2005 recurses for
// "20", then leaves 5, whose tens digit is still written, giving "05".
void Number(std::string& out, int value, bool twoDigits) {
  if (twoDigits || value >= 10) {
    if (value >= 100) {  // years
      Number(out, value / 100, true);
      value %= 100;
    }
    out.push_back(static_cast<char>('0' + value / 10));
  }
  out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

bool CalendarOfDayCount(double days, CalendarTime& out) {
  // Checked before any multiplication so that the arithmetic stays exact.
  if (!(days > static_cast<double>(kFirstDay - 1) && days < static_cast<double>(kLastDay + 1)))
    return false;
  const long long total = std::llround(days * 86400.0);
  const long long day = total / 86400;  // the fraction is the time, whatever the sign
  long long seconds = total % 86400;
  if (seconds < 0) seconds = -seconds;
  if (day < kFirstDay || day > kLastDay) return false;
  const Civil date = CivilFromDays(day + kDayZero);
  out.year = date.year;
  out.month = date.month;
  out.day = date.day;
  out.weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);  // day 0 was a Saturday
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  return true;
}

PictureDateParts DatePartsOf(const CompiledPicture& picture) {
  if (picture.sectionCount == 0 || picture.sections[0].kind != kDateSection)
    return PictureDateParts::kNone;
  const CompiledPicture::Section& s = picture.sections[0];
  bool date = false, time = false;
  for (uint32_t k = s.first; k < s.first + s.count; ++k) {
    const uint8_t kind = picture.items[k].kind;
    if (!IsDateCode(kind)) continue;
    (kind >= kHour ? time : date) = true;
  }
  if (date) return time ? PictureDateParts::kDateTime : PictureDateParts::kDate;
  return time ? PictureDateParts::kTime : PictureDateParts::kNone;
}

namespace {

// A code of the date's year, month or day.
void AppendDateCode(uint8_t kind, const CalendarTime& when, std::string& out) {
  switch (kind) {
    case kYear2:
      Number(out, when.year % 100, true);
      break;
    case kYear4:
      Number(out, when.year, true);
      break;
    case kDay:
    case kDay2:
      Number(out, when.day, kind == kDay2);
      break;
    case kDayName3:
      out.append(kDayNames[when.weekday], 3);
      break;
    case kDayName:
      out.append(kDayNames[when.weekday]);
      break;
    case kMonth:
    case kMonth2:
      Number(out, when.month, kind == kMonth2);
      break;
    case kMonthName3:
      out.append(kMonthNames[when.month - 1], 3);
      break;
    case kMonthName:
      out.append(kMonthNames[when.month - 1]);
      break;
    default:
      break;
  }
}

// A code of the time of day: the hours as shown (on a twelve-hour clock
// when the section says so), "AM/PM" and "A/P" in the picture's own case.
void AppendTimeCode(const CompiledPicture::Item& it, const CalendarTime& when, int shownHour,
                    const std::string& literals, std::string& out) {
  const int hour = when.hour;
  switch (it.kind) {
    case kHour:
    case kHour2:
      Number(out, shownHour, it.kind == kHour2);
      break;
    case kMinute:
    case kMinute2:
      Number(out, when.minute, it.kind == kMinute2);
      break;
    case kSecond:
    case kSecond2:
      Number(out, when.second, it.kind == kSecond2);
      break;
    case kAmPm:
      out.append(literals, it.offset + (hour < 12 ? 0 : 3), 2);
      break;
    case kAP:
      out.push_back(literals[it.offset + (hour < 12 ? 0 : 2)]);
      break;
    default:
      break;
  }
}

}  // namespace

void AppendDateSection(double days, const CompiledPicture& picture,
                       const CompiledPicture::Section& section, std::string& out) {
  CalendarTime when;
  if (!CalendarOfDayCount(days, when)) RaiseError(err::kInvalidArgument);
  const int hour = when.hour;
  const int shownHour = section.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
  for (uint32_t k = section.first; k < section.first + section.count; ++k) {
    const CompiledPicture::Item& it = picture.items[k];
    if (it.kind == kLiteral) {
      out.append(picture.literals, it.offset, it.length);
    } else if (it.kind >= kHour) {
      AppendTimeCode(it, when, shownHour, picture.literals, out);
    } else {
      AppendDateCode(it.kind, when, out);
    }
  }
}

}  // namespace hv
