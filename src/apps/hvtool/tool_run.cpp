#include "apps/hvtool/tool_run.h"

#include "environment/text_ops.h"
#include "genuine/genuine_file.h"

namespace hv::tool {
namespace {

// What a numbered message of the data layers reports, in words.
std::string Describe(int16_t number, const MessageArgs& a, const std::string& dictionary) {
  switch (number) {
    case 102:
      return "the data file " + TrimText(Trim::kTrailing, a[0]) + " could not be created (status" +
             a[2] + ")";
    case 107:
      return "a key segment names the field \"" + TrimText(Trim::kTrailing, a[1]) + "\", which " +
             TrimText(Trim::kTrailing, a[0]) + " does not define";
    case 108:
      return "unknown data type letter \"" + a[0] + "\" (" + a[1] + ")";
    case 109:
      return "the data file " + a[3] + TrimText(Trim::kTrailing, a[0]) +
             " could not be opened (status" + a[2] + ")";
    case 111:
      return "no definition of " + a[0] + " in the dictionary" +
             (dictionary.empty() ? "" : " " + dictionary);
    case 112:
      return "dictionary line" + a[0] + ": the field number is not the next one";
    case 113:
      return "dictionary line" + a[0] + ": more fields than DEFINE NUMBER OF FIELDS allows";
    case 121:
      return "record manager operation" + a[2] + " on " + TrimText(Trim::kTrailing, a[1]) +
             " failed (status" + a[3] + ")";
    case 126: {  // the dictionary reader's closing message
      const std::string line = TrimText(Trim::kBoth, a[1].substr(a[1].find(':') + 1));
      std::string text =
          "dictionary line " + line + ": \"" + a[2] + "\" (" + TrimText(Trim::kBoth, a[4]) + ")";
      if (!a[0].empty()) text = a[0] + " at " + text;
      return text;
    }
    default: {
      std::string text = "message " + std::to_string(number);
      for (const auto& arg : a)
        if (!arg.empty()) text += " [" + arg + "]";
      return text;
    }
  }
}

}  // namespace

ToolRun::ToolRun()
    : engine(genuine::WithGenuineFiles()),
      platform{presenter,          keys, clock, speaker, files, shell, engine, diagnostics,
               /*headless=*/true,
               /*monochrome=*/true},
      run(platform) {
  CreateModel(run.model, kToolSlot);
  run.msg.helpFileName = "HVHELP.DAT";
  run.msg.onShow = [this](int16_t number, const MessageArgs& args) {
    // The reader closes its own findings with 126 and error 201: the finding
    // says it already.
    if (number == 126 && !messages_.empty() && args[4] == "Error#: 201" && args[0].empty()) return;
    messages_.push_back(Describe(number, args, dictionary));
  };
}

std::vector<std::string> ToolRun::TakeMessages() {
  std::vector<std::string> taken;
  taken.swap(messages_);
  return taken;
}

}  // namespace hv::tool
