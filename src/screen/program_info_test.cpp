/*
 * Checks the texts ShowProgramInfo hands to the message dialog, not the screen. A headless run
 * records each message shown in a log, while the program files are real ones in a temporary
 * directory with their times set beforehand.
 */
#include "screen/program_info.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>

#include "testing/fakes.h"
#include "testing/message_log.h"

namespace hv {
namespace {

// Takes local time; tm_isdst of -1 lets mktime work out daylight saving for that date.
void SetLocalStamp(const std::string& path, int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// Members are built in the order declared, each from the one before: env needs test.platform, run
// needs env, and log needs run.
struct InfoRun {
  InfoRun() : env(test.platform), run(env), log(run) {
    test.platform.headless = true;
    // With a blank name the dialog reports nothing, and the log would stay empty.
    run.msg.helpFileName = "HVHELP.DAT";
    run.env.values.programTitle = "Export to ASCII";
    run.env.values.versionText = "Version 6.2.00";
    run.env.values.siteName = "Town of Hillview";
    run.env.pass.first = 21;
    run.env.pass.last = 1;
    run.env.pass.values = {"Release   3.1"};
  }
  testing::TestPlatform test;
  RunEnv env;
  ScreenRun run;
  testing::MessageLog log;
  testing::TempDir dir;
};

TEST(ShowProgramInfo, ShowsTheStampOfTheProgramFile) {
  InfoRun r;
  SetLocalStamp(r.dir.Write("HVEXPORT.EXE", std::string(1234, 'x')), 2043, 12, 31, 23, 59);
  ShowProgramInfo(r.run, r.dir.path() + "HVEXPORT", 3, "R");
  ASSERT_EQ(r.log.shown.size(), 1u);
  const MessageArgs& a = r.log.shown[0].args;
  EXPECT_EQ(r.log.shown[0].number, 130);
  EXPECT_EQ(a[0], "Export to ASCII");
  EXPECT_EQ(a[1], "6.2.00");
  EXPECT_EQ(a[2], "3.1");
  EXPECT_EQ(a[3], "Town of Hillview");
  // The name fills 13 columns before the three separating blanks, hence four blanks here and eight
  // after "hvexport" in the next test.
  EXPECT_EQ(a[4], "HVEXPORT.EXE    1234  12-31-2043  11:59pm");
}

TEST(ShowProgramInfo, AcceptsAProgramWithoutExtension) {
  InfoRun r;
  SetLocalStamp(r.dir.Write("hvexport", std::string(99, 'x')), 2026, 12, 22, 0, 9);
  ShowProgramInfo(r.run, r.dir.path() + "hvexport", 1, "N");
  ASSERT_EQ(r.log.shown.size(), 1u);
  EXPECT_EQ(r.log.shown[0].args[4], "hvexport        99  12-22-2026  0:09am");
}

TEST(ShowProgramInfo, BlankFileLineWhenThereIsNoFile) {
  InfoRun r;
  r.run.env.values.versionText = "6.2";
  r.run.env.pass.values = {""};
  ShowProgramInfo(r.run, "", 1, "N");
  ShowProgramInfo(r.run, r.dir.path() + "MISSING", 1, "N");
  ASSERT_EQ(r.log.shown.size(), 2u);
  for (const auto& shown : r.log.shown) {
    EXPECT_EQ(shown.args[1], "6.2");
    EXPECT_EQ(shown.args[2], "");
    // Only the separators remain: 3 + 2 + 2 blanks.
    EXPECT_EQ(shown.args[4], "       ");
  }
}

}  // namespace
}  // namespace hv
