// Placeholder until the stamps land.
#include "convert/file_stamp.h"

namespace hv {

uint16_t PackStampDate(const DateTime&) { return 0; }
uint16_t PackStampTime(const DateTime&) { return 0; }
std::string StampDateText(uint16_t) { return {}; }
std::string StampTimeText(uint16_t) { return {}; }

void FileStamp(FileSystem&, const std::string&, std::string& name, uint32_t& size,
               std::string& date, std::string& time) {
  name.clear();
  size = 0;
  date.clear();
  time.clear();
}

void ShowProgramInfo(ScreenRun&, const std::string&, int16_t, const std::string&) {}

}  // namespace hv
