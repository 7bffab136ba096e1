// Date and time sections of a picture: the value is a count of days from
// 30 December 1899, its fraction the time of day.
#pragma once

#include <string>

#include "convert/number_picture.h"

namespace hv {

// Appends the section's codes and literals for the day count. A date before
// 1 January 1753 or after 31 December 2078 raises error 5.
void AppendDateSection(double days, const CompiledPicture& picture,
                       const CompiledPicture::Section& section, std::string& out);

// A day count as its date and time of day (the fraction rounded to the
// second, whatever the sign).
struct CalendarTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 0 Sunday
};

// False for a value that is not a date a picture can show: not a finite
// number, or before 1 January 1753 or after 31 December 2078.
bool CalendarOfDayCount(double days, CalendarTime& out);

// What the codes of a picture's first section show of a day count.
enum class PictureDateParts : uint8_t {
  kNone,      // a number or text section: not a date
  kDate,      // date codes only
  kDateTime,  // date and time codes
  kTime,      // time codes only
};

PictureDateParts DatePartsOf(const CompiledPicture& picture);

}  // namespace hv
