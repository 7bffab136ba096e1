/*
 * Packs a date and time into two 16-bit words, turns such words into text, and fills in the stamp
 * of the first file a search finds. FileStamp sends the modified time through the packing
 * functions before the text ones, so its texts show the limits of the words.
 */
#include "convert/file_stamp.h"

#include <limits>

namespace hv {
namespace {

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// The year alone decides, since the range starts and ends on whole years.
bool BeforeRange(const DateTime& t) { return t.year < 1980; }
bool AfterRange(const DateTime& t) { return t.year > 2107; }

void TwoDigits(std::string& out, unsigned v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

uint16_t PackStampDate(const DateTime& when) {
  if (BeforeRange(when)) return (0 << 9) | (1 << 5) | 1;
  if (AfterRange(when)) return (127 << 9) | (12 << 5) | 31;
  const int month = Clamp(when.month, 1, 12);
  const int day = Clamp(when.day, 1, 31);
  return static_cast<uint16_t>(((when.year - 1980) << 9) | (month << 5) | day);
}

uint16_t PackStampTime(const DateTime& when) {
  // The same range tests as in PackStampDate keep both words on the same end stamp.
  if (BeforeRange(when)) return 0;
  if (AfterRange(when)) return (23 << 11) | (59 << 5) | 29;
  const int hour = Clamp(when.hour, 0, 23);
  const int minute = Clamp(when.minute, 0, 59);
  const int second = Clamp(when.second, 0, 59);
  // Five bits are left for the seconds, so they are stored in steps of two: 59 becomes 29, read as
  // 58.
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

std::string StampDateText(uint16_t dateWord) {
  std::string text;
  TwoDigits(text, (dateWord >> 5) & 0x0F);
  text.push_back('-');
  TwoDigits(text, dateWord & 0x1F);
  text.push_back('-');
  text += std::to_string((dateWord >> 9) + 1980);
  return text;
}

std::string StampTimeText(uint16_t timeWord) {
  unsigned hour = timeWord >> 11;
  const unsigned minute = (timeWord >> 5) & 0x3F;
  const bool pm = hour >= 12;  // noon is 12:00pm
  if (hour > 12) hour -= 12;
  std::string text = std::to_string(hour);
  text.push_back(':');
  TwoDigits(text, minute);
  text += pm ? "pm" : "am";
  return text;
}

void FileStamp(FileSystem& files, const std::string& pattern, std::string& name, uint32_t& size,
               std::string& date, std::string& time) {
  FileInfo info;
  if (!files.FindFirst(pattern, info)) {
    name.clear();
    size = 0;
    date.clear();
    time.clear();
    return;
  }
  name = info.name;
  // The test is needed because resize would cut a longer name.
  if (name.size() < 13) name.resize(13, ' ');
  constexpr uint64_t kMaxSize = std::numeric_limits<uint32_t>::max();
  // Limited before narrowing, as 5000000000 would otherwise wrap to 705032704.
  size = static_cast<uint32_t>(info.size < kMaxSize ? info.size : kMaxSize);
  date = StampDateText(PackStampDate(info.modified));
  time = StampTimeText(PackStampTime(info.modified));
}

}  // namespace hv
