// A dialog test: a screen run whose message file is built from a source
// text in a temporary directory (passthru parameter 5), and a way to show a
// message that also checks the screen is the same before and after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/message_dialog.h"
#include "screen/message_source.h"
#include "testing/screen_test_support.h"

namespace hv::testing {

struct DialogFixture : ScreenFixture {
  DialogFixture() {
    run.env.pass.first = 0;
    run.env.pass.last = 9;
    run.env.pass.values.assign(30, "");
    run.env.pass.At(5) = dir.path();
    run.msg.helpFileName = "HVHELP.DAT";
  }

  void Messages(const std::string& source) {
    std::vector<MessageText> messages;
    std::string bytes, error;
    ASSERT_TRUE(ParseMessageSource(source, messages, error)) << error;
    ASSERT_TRUE(BuildMessageFile(messages, bytes, error)) << error;
    dir.Write("HVHELP.DAT", bytes);
  }

  // Shows message n; number and reply receive what the dialog hands back.
  void Show(int16_t n, std::string restoreFlag = "N") {
    const std::vector<std::string> before = Rows();
    number = n;
    ShowMessage(run, number, reply, 1, restoreFlag);
    const std::vector<std::string> after = Rows();
    for (size_t r = 0; r < before.size(); ++r) {
      EXPECT_EQ(after[r], before[r]) << "row " << r + 1 << " differs after message " << n;
    }
  }

  // Every row's characters and attributes.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r)
      rows.push_back(run.env.grid.RowText(r) + run.env.grid.RowAttrs(r));
    return rows;
  }
  std::string Screen() const {
    std::string s;
    for (const std::string& row : Rows()) s += row + "\n";
    return s;
  }

  TempDir dir;
  int16_t number = 0;
  std::string reply = "unchanged";
};

}  // namespace hv::testing
