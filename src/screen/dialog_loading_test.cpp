// Loading messages into the dialog: arguments, chains, the file missing or
// without the message, and the headless log.
#include "screen/message_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "environment/codes.h"
#include "screen/primitives.h"
#include "testing/dialog_test_support.h"
#include "testing/message_log.h"

namespace hv {
namespace {

using testing::DialogFixture;

const std::string kSide = "\xB3";

// Text of columns from..to as the row shows it, right now.
std::string Cols(DialogFixture& f, int row, int from, int to) { return f.Text(row, from, to); }

// The same message is shown twice, the second time with status 12. Only then does the dialog go on
// to message 212 (200 + 12), and the status is back at 0 afterwards.
TEST(ShowMessage, StatusLinkFollowsOnlyANonZeroStatus) {
  DialogFixture f;
  f.Messages("@@ 109\nOpen\nCannot open it.\n<<STATUS LINK\n@@ 212\nStatus 12: file not found.\n");
  MoveCursor(f.run.env.grid, 1, 1);
  // With the cursor at row 1, column 1 the frame starts at row 2, column 2 and the text at row 3,
  // column 4. The check runs while the window is open, before Esc closes it.
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 3, 4, 18), "Cannot open it.");
    EXPECT_EQ(Cols(f, 4, 4, 10), "       ");
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(109);
  EXPECT_EQ(f.number, 109);

  f.run.msg.lastStatus = 12;
  MoveCursor(f.run.env.grid, 1, 1);
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 3, 4, 18), "Cannot open it.");
    EXPECT_EQ(Cols(f, 4, 4, 29), "Status 12: file not found.");
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(109);
  EXPECT_EQ(f.number, 212);
  EXPECT_EQ(f.run.msg.lastStatus, 0);
}

// "EW$(1)" is six characters long, so " AB" is trimmed to "AB" and padded with four blanks. The
// stored form has to be checked inside the dialog, because the arguments are empty once Show
// returns.
TEST(ShowMessage, ShortArgumentIsPaddedToThePlaceholderAndStoredBack) {
  DialogFixture f;
  f.Messages("@@ 111\n\nName EW$(1)! end\n");
  MoveCursor(f.run.env.grid, 1, 1);
  f.run.msg.args[1] = " AB";
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 3, 4, 19), "Name AB    ! end");
    EXPECT_EQ(f.run.msg.args[1], "AB    ");
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(111);
  for (const auto& a : f.run.msg.args) EXPECT_EQ(a, "");
}

TEST(ShowMessage, BlankHelpFileNameDoesNothing) {
  DialogFixture f;
  f.Messages("@@ 102\nT\nx\n");
  f.run.msg.helpFileName = "   ";
  f.run.msg.args[0] = "kept";
  f.run.env.currentSet = 3;  // neither the dialog's set nor the one it hands back
  // No key is queued, since no dialog opens. The argument survives, while showing a message would
  // clear it.
  f.Show(102);
  EXPECT_EQ(f.run.msg.args[0], "kept");
  EXPECT_EQ(f.reply, "unchanged");
  EXPECT_EQ(f.run.env.currentSet, 3);  // no colour set was selected
}

TEST(ShowMessage, SorryWhenTheMessageCannotBeRead) {
  struct Case {
    const char* name;
    std::function<void(DialogFixture&)> setUp;
  };
  const Case cases[] = {
      {"missing file", [](DialogFixture&) {}},
      {"N = 0",
       [](DialogFixture& f) {
         f.Messages("@@ 102\nT\nx\n");
         // The file stays in place with its first two bytes zero, so this case differs from the
         // one where the file is absent.
         std::string bytes = f.dir.Read("HVHELP.DAT");
         bytes[0] = bytes[1] = '\0';
         f.dir.Write("HVHELP.DAT", bytes);
       }},
      {"not in the index", [](DialogFixture& f) { f.Messages("@@ 103\nT\nx\n"); }},
  };
  for (const Case& c : cases) {
    DialogFixture f;
    c.setUp(f);
    MoveCursor(f.run.env.grid, 1, 1);
    f.tp.keys.AddCheck([&] {
      EXPECT_EQ(Cols(f, 2, 2, 76), "\xD5" + std::string(73, '\xCD') + "\xB8") << c.name;
      EXPECT_EQ(Cols(f, 3, 4, 31), "Sorry, message not available") << c.name;
    });
    f.tp.keys.Add({"a", key::kEsc});
    f.Show(102);
    EXPECT_EQ(f.tp.speaker.beeps, 1) << c.name;  // return mode 1: other keys beep
    EXPECT_EQ(std::filesystem::exists(f.dir.path() + "HVHELP.DAT"),
              std::string(c.name) != "missing file");
  }
}

TEST(ShowMessage, MissingOrRepeatedChainEndsQuietly) {
  DialogFixture f;
  // Message 5 chains to 77, which is not in the file, and 6 chains to itself. Both keep their own
  // lines without an error text, and the number left behind is the one chained to.
  f.Messages("@@ 5\nT\nfirst\n<<APPEND(77)\n@@ 6\nT\nagain\n<<APPEND(6)\n");
  MoveCursor(f.run.env.grid, 1, 1);
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 3, 4, 8), "first");
    EXPECT_EQ(Cols(f, 4, 4, 10), "       ");
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(5);
  EXPECT_EQ(f.number, 77);

  MoveCursor(f.run.env.grid, 1, 1);
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 3, 4, 8), "again");
    EXPECT_EQ(Cols(f, 4, 4, 10), "       ");
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(6);
  EXPECT_EQ(f.number, 6);
}

// Message 113 has neither title nor text, yet the window keeps one blank row inside its frame, 73
// columns between the sides at 2 and 76.
TEST(ShowMessage, MessageWithoutLinesShowsAnEmptyWindow) {
  DialogFixture f;
  f.Messages("@@ 113\n@@ 114\nT\nx\n");
  MoveCursor(f.run.env.grid, 1, 1);
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 2, 2, 76), "\xD5" + std::string(73, '\xCD') + "\xB8");
    EXPECT_EQ(Cols(f, 3, 2, 76), kSide + std::string(73, ' ') + kSide);
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(113);
}

// No message file is written here, so the observer must be told of message 108 even though its
// text cannot be read.
TEST(ShowMessage, ObserverSeesNumberAndArgumentsAsGiven) {
  DialogFixture f;
  testing::MessageLog log(f.run);
  f.run.msg.args[0] = "PROPERTY";
  f.run.msg.args[2] = " 12";
  f.tp.keys.Add(key::kEsc);
  f.Show(108);
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].number, 108);
  EXPECT_EQ(log.shown[0].args[0], "PROPERTY");
  EXPECT_EQ(log.shown[0].args[2], " 12");
}

TEST(ShowMessage, HeadlessWritesTheTextAndClosesAtOnce) {
  DialogFixture f;
  f.tp.platform.headless = true;
  // Brackets, bars and trailing blanks go, the option line is not printed, the blank line inside
  // stays and the one at the end is dropped. The byte CD comes out as the double line U+2550. No
  // key is queued, so Show must return without waiting for one.
  f.Messages("@@ 126\n[Error]\nIn |EW$(0)|   \n\n<<RETURNMODE(2)\nlast \xCD\n\n");
  f.run.msg.args[0] = "ReadDictionary";
  f.Show(126);
  EXPECT_EQ(f.tp.diagnostics.text, "Error\nIn ReadDictionary\n\nlast \u2550\n");
  EXPECT_EQ(f.reply, "unchanged");
  EXPECT_EQ(f.run.msg.args[0], "");
  EXPECT_EQ(f.run.env.currentSet, 1);
}

}  // namespace
}  // namespace hv
