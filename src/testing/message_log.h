// Records the messages a test's run was asked to show, with their arguments
// as the caller filled them, so a test can check "message 108 was shown with
// these arguments" without reading the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/screen_run.h"

namespace hv::testing {

struct MessageLog {
  struct Entry {
    int16_t number;
    MessageArgs args;
  };
  std::vector<Entry> shown;

  // The numbers of the messages shown so far, in order.
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    for (const auto& e : shown) numbers.push_back(e.number);
    return numbers;
  }

  explicit MessageLog(ScreenRun& run) {
    run.msg.onShow = [this](int16_t number, const MessageArgs& args) {
      shown.push_back({number, args});
    };
  }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;
};

}  // namespace hv::testing
