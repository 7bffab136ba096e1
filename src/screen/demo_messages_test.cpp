// The demo suite's messages: every number the program shows is there, and
// the texts fit their windows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "environment/codes.h"
#include "screen/markup.h"
#include "screen/message_source.h"
#include "screen/primitives.h"
#include "testing/dialog_test_support.h"

namespace hv {
namespace {

// Binary mode keeps the file's bytes and line ends as they are. A file that cannot be opened
// yields an empty string, not an error here.
std::string DemoSource() {
  std::ifstream in(std::string(HV_SOURCE_DIR) + "/samples/demo/messages.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<MessageText> DemoMessages() {
  std::vector<MessageText> messages;
  std::string error;
  EXPECT_TRUE(ParseMessageSource(DemoSource(), messages, error)) << error;
  return messages;
}

TEST(DemoMessages, EveryShownNumberAndEveryStatusHasItsText) {
  std::set<int> numbers;
  for (const MessageText& m : DemoMessages()) numbers.insert(m.number);
  const int shown[] = {102, 104, 106, 107, 108, 109, 110, 111, 112,
                       113, 120, 121, 123, 125, 126, 128, 129, 130};
  for (int n : shown) EXPECT_TRUE(numbers.count(n)) << n;
  // Status texts are numbered 200 plus the status, so status 12 needs message 212 and status -1
  // needs message 199.
  const int statuses[] = {-1, 1,  2,  3,  4,  5,  6,  8,  9,  11, 12, 14, 18, 20,
                          22, 23, 24, 25, 27, 28, 29, 30, 43, 46, 59, 85, 94};
  for (int s : statuses) EXPECT_TRUE(numbers.count(200 + s)) << "status " << s;
}

TEST(DemoMessages, TextLinesFitTheWindowWidth) {
  for (const MessageText& m : DemoMessages()) {
    for (std::string line : m.lines) {
      // Option lines are not shown as text, so their length does not count.
      if (line.find("<<") != std::string::npos) continue;
      // Markup is translated before measuring, since its codes can differ in width from what is
      // shown; this changes the line, hence the copy in the loop.
      TranslateMarkup(line);
      EXPECT_LE(DisplayColumns(TrimText(Trim::kTrailing, line)), 70) << m.number << ": " << line;
    }
  }
}

TEST(DemoMessages, TheReplaceQuestionClosesOnCAndEscOnly) {
  testing::DialogFixture f;
  f.Messages(DemoSource());
  // Enter and x must both leave the dialog open, with one beep between them, and c then closes it.
  f.tp.keys.Add({key::kEnter, "x", "c"});
  f.Show(123);
  EXPECT_EQ(f.reply, "c");
  EXPECT_EQ(f.tp.speaker.beeps, 1);
  f.tp.keys.Add(key::kEsc);
  f.Show(123);
  EXPECT_EQ(f.reply, key::kEsc);
}

TEST(DemoMessages, OpenFailureExplainsTheStatus) {
  testing::DialogFixture f;
  f.tp.platform.headless = true;
  f.Messages(DemoSource());
  f.run.msg.args = {"PROPERTY.DAT ", " 0", " 12", "DATA/"};
  // This status leads on to message 212 (200 + 12), whose text ends the expected output and whose
  // number is left in f.number.
  f.run.msg.lastStatus = 12;
  f.Show(109);
  EXPECT_EQ(f.tp.diagnostics.text,
            "Data file not opened\n"
            "The data file could not be opened; the export stops here.\n"
            "   File:       PROPERTY.DAT\n"
            "   Directory:  DATA/\n"
            "   Operation:  0\n"
            "   Status:     12\n"
            "\n"
            "Status 12: the file was not found.\n");
  EXPECT_EQ(f.number, 212);
}

}  // namespace
}  // namespace hv
