/*
 * Runs msg build and msg dump on files in a temporary directory and compares exit status, messages
 * and file bytes. One test goes from text to file to text to file again; the other feeds both
 * commands wrong input. The string streams collect text across calls, so each is emptied before
 * the next exact comparison.
 */
#include "apps/hvtool/msg/msg_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "testing/fakes.h"

namespace hv::tool {
namespace {

TEST(MsgCommands, DumpOfABuiltFileBuildsTheSameFile) {
  testing::TempDir dir;
  // The source holds what a dump does not give back: a line before the first marker, CR LF ends
  // and blanks at a line's end. The empty first line of message 212 is content and must survive.
  const std::string source = dir.Write("m.txt",
                                       "Demo messages.\n"
                                       "@@ 108\r\nNot defined\r\nEW$(0) is not in EW$(1).  \r\n"
                                       "@@ 212\n\nStatus 12: the file is missing.\n");
  std::ostringstream out, err;
  ASSERT_EQ(RunMsgBuild(source, dir.path() + "A.DAT", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "built " + dir.path() + "A.DAT: 2 messages\n");
  out.str("");
  ASSERT_EQ(RunMsgDump(dir.path() + "A.DAT", out, err), 0) << err.str();
  EXPECT_EQ(out.str(),
            "@@ 108\nNot defined\nEW$(0) is not in EW$(1).\n@@ 212\n\nStatus 12: the file is "
            "missing.\n");
  dir.Write("dump.txt", out.str());
  ASSERT_EQ(RunMsgBuild(dir.path() + "dump.txt", dir.path() + "B.DAT", out, err), 0);
  // The dump differs from m.txt, so equal files show that what it dropped never reached A.DAT.
  EXPECT_EQ(dir.Read("B.DAT"), dir.Read("A.DAT"));
}

TEST(MsgCommands, FaultsNameTheFileAndLineAndWriteNothing) {
  testing::TempDir dir;
  const std::string source = dir.Write("m.txt", "@@ 1\nok\n@@ one\n");
  std::ostringstream out, err;
  // The bad marker is on the third line, after a good message: parsing fails as a whole, before
  // the output is touched.
  EXPECT_EQ(RunMsgBuild(source, dir.path() + "A.DAT", out, err), 1);
  EXPECT_EQ(err.str(), "hvtool: msg build: " + source +
                           ": line 3: \"@@ \" must be followed by a message number from 1 to "
                           "32767\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "A.DAT"));
  err.str("");
  EXPECT_EQ(RunMsgBuild(dir.path() + "none.txt", dir.path() + "A.DAT", out, err), 1);
  EXPECT_EQ(err.str(), "hvtool: msg build: cannot read " + dir.path() + "none.txt\n");
  err.str("");
  // With 85 zero bytes the index size reads as 0, which the reader names in its message.
  EXPECT_EQ(RunMsgDump(dir.Write("X.DAT", std::string(85, '\0')), out, err), 1);
  EXPECT_EQ(err.str(),
            "hvtool: msg dump: " + dir.path() + "X.DAT: not a message file: its index size is 0\n");
  // A directory opens as a stream and reads as nothing: it is no input.
  err.str("");
  EXPECT_EQ(RunMsgDump(dir.path(), out, err), 1);
  EXPECT_EQ(err.str(), "hvtool: msg dump: cannot read " + dir.path() + "\n");
  err.str("");
  EXPECT_EQ(RunMsgBuild(dir.path(), dir.path() + "A.DAT", out, err), 1);
  EXPECT_EQ(err.str(), "hvtool: msg build: cannot read " + dir.path() + "\n");
}

}  // namespace
}  // namespace hv::tool
