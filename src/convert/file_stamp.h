// File stamps as the program-information message shows them: a file's name,
// size, month-day-year date and twelve-hour time, taken from the directory
// search in the packed 16-bit date and time words of the FAT directory entry.
// (The message itself is shown by screen/program_info.h.)
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace hv {

// The packed words of a date and time. The words hold the years 1980 to
// 2107 only: an earlier stamp packs as 1 January 1980 0:00:00, a later one
// as 31 December 2107 23:59:58. Out-of-range months, days and times are
// brought into their ranges the same way.
uint16_t PackStampDate(const DateTime& when);
uint16_t PackStampTime(const DateTime& when);

// "12-31-2043": month, day (two digits each), full year.
std::string StampDateText(uint16_t dateWord);
// "11:59pm": hours 0 to 11 as they are with "am" (a quarter past midnight
// is "0:15am"), 12 with "pm", 13 to 23 less 12 with "pm"; minutes in two
// digits; seconds not shown.
std::string StampTimeText(uint16_t timeWord);

// Finds the first normal file matching the pattern (a name with a path and
// wildcards if wanted). name is the file's name filled with blanks to 13
// characters (a longer name is kept whole); size is in bytes (files of 4 GiB
// or more give 4294967295). When nothing matches, name, date and time are
// empty and size is 0.
void FileStamp(FileSystem& files, const std::string& pattern, std::string& name, uint32_t& size,
               std::string& date, std::string& time);

}  // namespace hv
