/*
 * Runs ReplacementFile on real files in a temporary directory, with real locks and process ids.
 * Most tests compare the directory's sorted names before and after, so that a stray temporary file
 * or a wrongly removed one shows up as a difference. The cleanup is provoked by planting files
 * named after a process that has ended. Planted names need exactly eight characters from a-z and
 * 0-9 after the process id, or the cleanup passes over them for the wrong reason.
 */
#include "platform/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "testing/fakes.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// Sorted because directory iteration has no fixed order, and the tests compare whole lists.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The process id of a process that has ended.
long GonePid() {
  // The child leaves by _exit, so it runs none of the exit handlers copied from the test process.
  // The wait is needed: until it is reaped, an ended child still answers kill and would count as
  // alive.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// One write only; a short one counts as failure.
int WriteAll(int fd, const std::string& bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : -1;
}

TEST(ReplacementFile, IsMadeUnderANameOfItsOwnAndPutInPlaceWhole) {
  testing::TempDir dir;
  const std::string target = dir.Write("OUT.TXT", "the earlier file");
  ReplacementFile file;
  ASSERT_EQ(file.Create(target), 0);
  const std::string name = fs::path(file.path()).filename().string();
  long pid = 0;
  EXPECT_TRUE(IsTemporaryNameOf("OUT.TXT", name, &pid)) << name;
  EXPECT_EQ(pid, ::getpid());
  EXPECT_EQ(fs::path(file.path()).parent_path(), fs::path(target).parent_path());
  ASSERT_EQ(WriteAll(file.descriptor(), "the new file"), 0);
  EXPECT_EQ(dir.Read("OUT.TXT"), "the earlier file") << "untouched until the commit";
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(dir.Read("OUT.TXT"), "the new file");
  // The temporary name is gone as well: the rename moved the file and left no second name.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"OUT.TXT"});
}

TEST(ReplacementFile, HoldsALockOnItsFileWhileItIsOpen) {
  testing::TempDir dir;
  ReplacementFile file;
  ASSERT_EQ(file.Create(dir.path() + "OUT.TXT"), 0);
  // flock locks belong to the open file, not to the process, so a second open in the same process
  // conflicts just as another program's would.
  const int other = ::open(file.path().c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST(ReplacementFile, NeverWritesThroughWhatOthersPlantedBesideTheTarget) {
  // At the fixed name an older export used and at names like its own: a
  // symbolic and a hard link to a file of the user's, a directory, a pipe.
  const std::vector<
      std::pair<std::string, std::function<void(const std::string&, const std::string&)>>>
      plants{{"symbolic link", [](const std::string& at,
                                  const std::string& victim) { fs::create_symlink(victim, at); }},
             {"hard link", [](const std::string& at,
                              const std::string& victim) { fs::create_hard_link(victim, at); }},
             {"directory",
              [](const std::string& at, const std::string&) { fs::create_directory(at); }},
             {"pipe", [](const std::string& at, const std::string&) {
                // This ASSERT leaves only the lambda; the test itself goes on, marked as failed.
                ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
              }}};
  for (const auto& [kind, plant] : plants) {
    SCOPED_TRACE(kind);
    testing::TempDir dir;
    const std::string victim = dir.Write("victim", "the user's own file");
    const std::string target = dir.path() + "OUT.TXT";
    plant(target + ".new", victim);
    // With a dead process id and eight valid letters this name reaches RemoveLeftover. The
    // symbolic link fails at the open; the directory and the pipe open but are no regular files;
    // the hard link passes each check and is unlinked.
    const std::string lookalike = target + ".new-" + std::to_string(GonePid()) + "-abcdefgh";
    plant(lookalike, victim);
    std::vector<std::string> before = Names(dir.path());
    // A hard link there is a regular file under a dead run's name: the name
    // goes as a leftover's would, the file's bytes stay under the other.
    if (kind == "hard link") std::erase(before, fs::path(lookalike).filename().string());
    ReplacementFile file;
    ASSERT_EQ(file.Create(target), 0);
    ASSERT_EQ(WriteAll(file.descriptor(), "new lines"), 0);
    ASSERT_EQ(file.Commit(), 0);
    EXPECT_EQ(dir.Read("OUT.TXT"), "new lines");
    // Unlinking the hard link took away one name; the content stays reachable as "victim".
    EXPECT_EQ(dir.Read("victim"), "the user's own file");
    std::vector<std::string> after = Names(dir.path());
    std::erase(after, "OUT.TXT");
    EXPECT_EQ(after, before) << "what others made is left as it was";
  }
}

TEST(ReplacementFile, ReplacesALinkAtTheTargetInsteadOfFollowingIt) {
  testing::TempDir dir;
  const std::string victim = dir.Write("victim", "the user's own file");
  const std::string target = dir.path() + "OUT.TXT";
  // Create looks at the target with lstat and writes beside it, so the rename puts a regular file
  // where the link stood.
  fs::create_symlink(victim, target);
  ASSERT_EQ(ReplaceFileContent(target, "new lines"), 0);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(dir.Read("OUT.TXT"), "new lines");
  EXPECT_EQ(dir.Read("victim"), "the user's own file");
}

TEST(ReplacementFile, RemovesTheLeftoversOfRunsThatAreGoneAndNoOtherFile) {
  testing::TempDir dir;
  const std::string target = dir.path() + "OUT.TXT";
  const std::string dead = std::to_string(GonePid());
  const std::string gone = target + ".new-" + dead + "-";
  dir.Write("OUT.TXT.new-" + dead + "-deadrun1", "a killed run's lines");
  dir.Write("OUT.TXT.new-" + dead + "-deadrun1-journal", "its journal");
  // "deadrun2-wal" is longer than eight letters, so this is no temporary name, and there is no
  // main file whose removal would take it along.
  dir.Write("OUT.TXT.new-" + std::to_string(GonePid()) + "-deadrun2-wal", "a log alone stays");
  // A live process's file, a file whose lock is held though its process id
  // is gone (a run elsewhere that shares the directory), another target's.
  dir.Write("OUT.TXT.new-" + std::to_string(::getppid()) + "-liverun1", "a live run's lines");
  const std::string locked =
      dir.Write("OUT.TXT.new-" + std::to_string(GonePid()) + "-lockheld", "a run elsewhere");
  const int held = ::open(locked.c_str(), O_RDONLY);
  // The lock is held through a separate open, so the cleanup's non-blocking flock fails although
  // the process id is dead.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  dir.Write("OTHER.TXT.new-" + std::to_string(GonePid()) + "-deadrun3", "another file's");
  // "directry" and "symlink1" have eight letters each on purpose: the names match, and only the
  // file type saves these two.
  fs::create_directory(gone + "directry");
  fs::create_symlink(dir.path() + "OUT.TXT", gone + "symlink1");
  // Taken before Create: everything now present except the dead run's file and its journal.
  const std::vector<std::string> kept = [&] {
    std::vector<std::string> names = Names(dir.path());
    std::erase_if(names, [](const std::string& n) {
      return n.ends_with("deadrun1") || n.ends_with("deadrun1-journal");
    });
    return names;
  }();
  ReplacementFile file;
  ASSERT_EQ(file.Create(target), 0);
  std::vector<std::string> now = Names(dir.path());
  // The new temporary file's letters are random, so its name is taken out before comparing.
  std::erase(now, fs::path(file.path()).filename().string());
  EXPECT_EQ(now, kept);
  ::close(held);
}

TEST(ReplacementFile, IsDiscardedWhenNotCommitted) {
  testing::TempDir dir;
  dir.Write("OUT.TXT", "the earlier file");
  std::string temporary;
  {
    // The inner block ends without a commit, so the destructor has to close and remove the file.
    ReplacementFile file;
    ASSERT_EQ(file.Create(dir.path() + "OUT.TXT"), 0);
    temporary = file.path();
    ASSERT_EQ(WriteAll(file.descriptor(), "half"), 0);
  }
  EXPECT_FALSE(fs::exists(temporary));
  ReplacementFile discarded;
  ASSERT_EQ(discarded.Create(dir.path() + "OUT.TXT"), 0);
  discarded.Discard();
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"OUT.TXT"});
  EXPECT_EQ(dir.Read("OUT.TXT"), "the earlier file");
}

TEST(ReplacementFile, SaysWhyItCannotBeMade) {
  testing::TempDir dir;
  fs::create_directory(dir.path() + "OUT.TXT");
  // One object serves all three failures, which also shows that a failed Create leaves it fit for
  // the next call.
  ReplacementFile file;
  EXPECT_EQ(file.Create(dir.path() + "OUT.TXT"), err::kPermissionDenied);
  EXPECT_EQ(file.fault(), "a directory");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"OUT.TXT"}) << "nothing made";
  // The cleanup cannot open the missing directory and is skipped; the error comes from opening the
  // temporary file.
  EXPECT_EQ(file.Create(dir.path() + "MISSING/OUT.TXT"), err::kFileNotFound);
  // Create clears the fault of the call before.
  EXPECT_EQ(file.fault(), "");
  // The path ends in a slash, so no file name is left after it.
  EXPECT_EQ(file.Create(dir.path()), err::kBadFileName);
}

TEST(ReplacementFile, WithoutReplacingLeavesATargetThatCameMeanwhile) {
  testing::TempDir dir;
  ReplacementFile file;
  ASSERT_EQ(file.Create(dir.path() + "NEW.DAT"), 0);
  // Made after Create, so only the rename itself can notice it.
  dir.Write("NEW.DAT", "made by another program");
  EXPECT_EQ(file.Commit(false), err::kFileExists);
  EXPECT_EQ(dir.Read("NEW.DAT"), "made by another program");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"NEW.DAT"});
  // The failed commit discarded its file, so the same object can start again.
  ASSERT_EQ(file.Create(dir.path() + "OTHER.DAT"), 0);
  EXPECT_EQ(file.Commit(false), 0);
  EXPECT_TRUE(fs::exists(dir.path() + "OTHER.DAT"));
}

TEST(ReplacementFile, KnowsItsNamesAndNoOthers) {
  long pid = 0;
  EXPECT_TRUE(IsTemporaryNameOf("A.TXT", "A.TXT.new-12-abcd0123", &pid));
  EXPECT_EQ(pid, 12);
  // In order: no process id, no letters, an empty number, a digit that is none, seven letters,
  // nine, capitals, another target, a side file, another marker, and eleven digits where ten are
  // the limit.
  for (const char* other :
       {"A.TXT.new", "A.TXT.new-12", "A.TXT.new--abcd0123", "A.TXT.new-1x-abcd0123",
        "A.TXT.new-12-abcd012", "A.TXT.new-12-abcd01234", "A.TXT.new-12-ABCD0123",
        "B.TXT.new-12-abcd0123", "A.TXT.new-12-abcd0123-journal", "A.TXT.partial-12",
        "A.TXT.new-12345678901-abcd0123"})
    EXPECT_FALSE(IsTemporaryNameOf("A.TXT", other)) << other;
}

}  // namespace
}  // namespace hv
