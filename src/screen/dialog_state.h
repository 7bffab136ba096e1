// The per-call state of the message dialog: the lines read so far and the
// layout, keys and chaining that the message's option lines set. A fresh
// one is made for every call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hv {

struct DialogState {
  std::vector<std::string> lines = std::vector<std::string>(51);  // 0 is the title
  int count = -1;                                                 // index of the last line kept
  int top = 1, left = 1;
  int bottom = 0, right = 0;
  int width = 70;     // WIDTH: text columns
  int length = 5;     // LENGTH: text rows
  int trackMode = 2;  // placement mode
  int returnMode = 1;
  int32_t delay = 999;  // seconds without a key before the dialog closes
  int forcedLines = 0;  // LINES: 0 means the line count as read
  std::string bottomText;
  std::string exitKeys;  // key characters that close the dialog
  bool chain = false;    // a chain option of the current message has fired

  // Line i, or an empty text where the list holds none.
  const std::string& Line(int i) const {
    static const std::string kNone;
    return i >= 0 && static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)] : kNone;
  }
};

}  // namespace hv
