// The text sink on real files: what stands at the target's name before and
// after an export that is committed, discarded, or fails on its way.
#include "output/text_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "testing/fakes.h"

namespace hv::output {
namespace {

constexpr int kChannel = 7;

struct TextSinkTest : ::testing::Test {
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};
  Channels channels{files};

  TextSink Sink(const std::string& name = "X.TXT") {
    TextSinkSetup setup;
    setup.path = name;
    setup.header = "HEAD\r\n";
    setup.channel = kChannel;
    return TextSink(channels, files, setup);
  }
  // The names in the directory but the target's own.
  size_t Leftovers(const std::string& target = "X.TXT") const {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename() != target) ++n;
    return n;
  }
};

TEST_F(TextSinkTest, TheLinesTakeTheTargetsNameOnlyAtTheCommit) {
  dir.Write("X.TXT", "the earlier export\r\n");
  TextSink sink = Sink();
  ASSERT_TRUE(sink.Open().ok());
  ASSERT_TRUE(sink.Write("a\r\nb\r\n", 2).ok());
  EXPECT_EQ(dir.Read("X.TXT"), "the earlier export\r\n");
  EXPECT_EQ(Leftovers(), 1u) << "the temporary file";
  ASSERT_TRUE(sink.Commit().ok());
  EXPECT_EQ(dir.Read("X.TXT"), "HEAD\r\na\r\nb\r\n");
  EXPECT_EQ(Leftovers(), 0u);
}

TEST_F(TextSinkTest, ADiscardOrAnExportNeverCommittedLeavesTheEarlierFile) {
  dir.Write("X.TXT", "the earlier export\r\n");
  for (bool discard : {true, false}) {
    {
      TextSink sink = Sink();
      ASSERT_TRUE(sink.Open().ok());
      ASSERT_TRUE(sink.Write("a\r\n", 1).ok());
      if (discard) sink.Discard();
    }  // the sink goes without a commit
    EXPECT_EQ(dir.Read("X.TXT"), "the earlier export\r\n") << discard;
    EXPECT_EQ(Leftovers(), 0u) << discard;
  }
}

TEST_F(TextSinkTest, ALinkAtTheTargetIsReplacedNotFollowed) {
  dir.Write("ELSEWHERE", "not to be written\r\n");
  ASSERT_EQ(symlink((dir.path() + "ELSEWHERE").c_str(), (dir.path() + "X.TXT").c_str()), 0);
  TextSink sink = Sink();
  ASSERT_TRUE(sink.Open().ok());
  ASSERT_TRUE(sink.Commit().ok());
  EXPECT_EQ(dir.Read("ELSEWHERE"), "not to be written\r\n");
  EXPECT_EQ(dir.Read("X.TXT"), "HEAD\r\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "X.TXT"));
}

TEST_F(TextSinkTest, FailuresNameTheOperationAndTheFile) {
  // A directory at the target's name: the file cannot be made.
  std::filesystem::create_directory(dir.path() + "X.TXT");
  TextSink blocked = Sink();
  const OutputFault made = blocked.Open();
  EXPECT_EQ(made.error, err::kPermissionDenied);
  EXPECT_EQ(made.context, "creating X.TXT (a directory)");
  EXPECT_EQ(Leftovers(), 0u);
}

}  // namespace
}  // namespace hv::output
