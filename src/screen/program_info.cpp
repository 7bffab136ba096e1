#include "screen/program_info.h"

#include "convert/file_stamp.h"
#include "screen/message_dialog.h"

namespace hv {
namespace {

// The text after the first blank with its leading blanks removed; the whole
// text when it has no blank.
std::string AfterFirstBlank(const std::string& text) {
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return text;
  const size_t start = text.find_first_not_of(' ', blank);
  return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

void ShowProgramInfo(ScreenRun& run, const std::string& programPath, int16_t colourSet,
                     const std::string& flag) {
  auto& args = run.msg.args;
  args[0] = run.env.values.programTitle;
  args[1] = AfterFirstBlank(run.env.values.versionText);
  args[2] = AfterFirstBlank(run.env.pass.TextOrEmpty(PassParams::kHeadingRight));
  args[3] = run.env.values.siteName;

  std::string name, sizeText, date, time;
  if (programPath.find_first_not_of(' ') != std::string::npos) {
    std::string file = programPath + ".EXE";
    if (!run.env.os.files.Exists(file)) file = programPath;  // no extension on this system
    if (run.env.os.files.Exists(file)) {
      uint32_t size = 0;
      FileStamp(run.env.os.files, file, name, size, date, time);
      sizeText = std::to_string(size);
    }
  }
  args[4] = name + "   " + sizeText + "  " + date + "  " + time;
  std::string reply;
  int16_t number = 130;
  ShowMessage(run, number, reply, colourSet, flag);
}

}  // namespace hv
