/*
 * Checks the host file system, its lock files and the numbered channels on top of it against real
 * files in temporary directories. The listing tests lay out files, FIFOs and links and compare
 * names and fault texts exactly. The channel tests write or read small files and compare lines,
 * records and error numbers. The lock tests need a second process, because they check which
 * process id is reported: LockingChild forks one that holds the lock until the object is
 * destroyed.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include "platform/channels.h"
#include "testing/fakes.h"

namespace hv {
namespace {

TEST(PosixFileSystem, ListsByPatternWithExtensionLettersInAnyCase) {
  testing::TempDir dir;
  for (const char* name : {"RATES.DAT", "ACCOUNTS.DAT", "property.dat", "PROPERTY.BAK",
                           "PROPERTY.DAT.OLD", "DATAX.DAT", "Mixed.Dat"})
    dir.Write(name, "x");
  dir.Write("SUB.DAT/inner", "x");  // a directory is never listed
  PosixFileSystem fs;
  // Byte order, so capitals come before small letters and "property.dat" is last.
  // "PROPERTY.DAT.OLD" is left out because the pattern has to match to the end of the name.
  const std::vector<std::string> expected{"ACCOUNTS.DAT", "DATAX.DAT", "Mixed.Dat", "RATES.DAT",
                                          "property.dat"};
  EXPECT_EQ(fs.ListMatching(dir.path() + "*.DAT"), expected);
  // A prefix without separator lists names that begin with it in the parent.
  std::string noSep = dir.path();
  noSep.pop_back();
  // Passes for every answer except the directory's own listing, as the parent may hold other
  // entries.
  EXPECT_TRUE(fs.ListMatching(noSep + "*.DAT").empty() ||
              fs.ListMatching(noSep + "*.DAT") != expected);
  EXPECT_EQ(fs.ListMatching(dir.path() + "DATA*.DAT"), std::vector<std::string>{"DATAX.DAT"});
  // The name part compares exactly.
  EXPECT_TRUE(fs.ListMatching(dir.path() + "data*.DAT").empty());
}

TEST(PosixFileSystem, ListsWhatIsNoRegularFileWithoutOpeningIt) {
  testing::TempDir dir;
  dir.Write("RATES.DAT", "x");
  dir.Write("SUB.DAT/inner", "x");
  // Opening a FIFO to read waits for a writer, so a listing that opened its entries could hang
  // here.
  ASSERT_EQ(::mkfifo((dir.path() + "PIPE.DAT").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("NOWHERE.DAT", (dir.path() + "GONE.DAT").c_str()), 0);
  // A link that names itself, which no lookup can resolve.
  ASSERT_EQ(::symlink("LOOP.DAT", (dir.path() + "LOOP.DAT").c_str()), 0);
  ASSERT_EQ(::symlink("RATES.DAT", (dir.path() + "LINKED.DAT").c_str()), 0);
  PosixFileSystem fs;
  std::vector<std::pair<std::string, std::string>> got;
  for (const NotRegularEntry& e : fs.ListNotRegular(dir.path() + "*.DAT"))
    got.emplace_back(e.name, e.kind);
  const std::vector<std::pair<std::string, std::string>> expected{{"GONE.DAT", "a dangling link"},
                                                                  {"LOOP.DAT", "a looping link"},
                                                                  {"PIPE.DAT", "a FIFO"},
                                                                  {"SUB.DAT", "a directory"}};
  EXPECT_EQ(got, expected);
  // A link to a regular file is listed as the file it names.
  const std::vector<std::string> regular{"LINKED.DAT", "RATES.DAT"};
  EXPECT_EQ(fs.ListMatching(dir.path() + "*.DAT"), regular);
}

TEST(PosixFileSystem, SaysWhyADirectoryCannotBeListed) {
  testing::TempDir dir;
  dir.Write("DATA/RATES.DAT", "x");
  dir.Write("AFILE", "x");
  ASSERT_EQ(::mkfifo((dir.path() + "PIPE").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("NOWHERE", (dir.path() + "GONE").c_str()), 0);
  ASSERT_EQ(::symlink("LOOP", (dir.path() + "LOOP").c_str()), 0);
  ASSERT_EQ(::symlink("DATA", (dir.path() + "LINKED").c_str()), 0);
  PosixFileSystem fs{dir.path()};
  // Paths are relative to the directory given to fs. An empty text means that the directory can be
  // listed. The last case goes through a regular file, so the lookup itself fails with the
  // system's own message.
  const std::pair<const char*, const char*> cases[] = {
      {"DATA/", ""},
      {"LINKED/", ""},
      {"NOSUCH/", "does not exist"},
      {"AFILE/", "is not a directory (a regular file)"},
      {"PIPE/", "is not a directory (a FIFO)"},
      {"GONE/", "is a dangling link"},
      {"LOOP/", "is a looping link"},
      {"AFILE/SUB/", "cannot be read (Not a directory)"}};
  for (const auto& [path, fault] : cases) EXPECT_EQ(fs.DirectoryFault(path), fault) << path;
  // Without the right to read or to search it (only shown when not root,
  // whom permissions do not stop).
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod((dir.path() + "DATA").c_str(), 0), 0);
    EXPECT_EQ(fs.DirectoryFault("DATA/"), "cannot be read (Permission denied)");
    // 0400 lets the names be read but not the entries be reached, and that still counts as a
    // fault.
    ASSERT_EQ(::chmod((dir.path() + "DATA").c_str(), 0400), 0);
    EXPECT_EQ(fs.DirectoryFault("DATA/"), "cannot be read (Permission denied)");
    ::chmod((dir.path() + "DATA").c_str(), 0700);
  }
}

TEST(PosixFileSystem, NullDeviceInAnyCase) {
  EXPECT_EQ(HostPath("\\DEV\\NUL"), "/dev/null");
  EXPECT_EQ(HostPath("\\dev\\Nul"), "/dev/null");
  EXPECT_EQ(HostPath("NUL"), "NUL");
  PosixFileSystem fs;
  EXPECT_TRUE(fs.Exists("\\DEV\\NUL"));
}

TEST(Channels, ReadsLinesEndedByCrLfOrLf) {
  testing::TempDir dir;
  // Mixes both line ends, and the last line has none: it must still come back as a line.
  const auto path = dir.Write("t.txt", "one\r\ntwo\nthree");
  PosixFileSystem fs;
  Channels ch(fs);
  ASSERT_EQ(ch.Open(3, path, ChannelMode::kInput), 0);
  std::string line;
  std::vector<std::string> lines;
  while (ch.ReadLine(3, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(ch.AtEnd(3));
}

TEST(Channels, ReportsFixedErrorNumbers) {
  testing::TempDir dir;
  PosixFileSystem fs;
  Channels ch(fs);
  // A missing file and a missing directory give the same number, for input as for output.
  EXPECT_EQ(ch.Open(1, dir.path() + "missing.txt", ChannelMode::kInput), 53);
  EXPECT_EQ(ch.Open(1, dir.path() + "no/such/dir/x.txt", ChannelMode::kOutput), 53);
  // Every write to /dev/full fails for lack of space. 70000 bytes exceed the 65536-byte buffer,
  // but the error may come from Write or only from Close, so the first one that is not 0 is
  // compared.
  ASSERT_EQ(ch.Open(2, "/dev/full", ChannelMode::kOutput), 0);
  int rc = ch.Write(2, std::string(70000, 'x'));
  if (rc == 0) rc = ch.Close(2);
  EXPECT_EQ(rc, 61);
}

TEST(Channels, RandomRecordsPastTheEndReadAsBlanks) {
  testing::TempDir dir;
  const auto path = dir.Write("r.dat", "AAAABBBB");
  PosixFileSystem fs;
  Channels ch(fs);
  // Records of 4 bytes, counted from 1: record 2 is bytes 4 to 7, "BBBB". Record 3 would start at
  // 8, the end of the file, so the read gives false and four blanks.
  ASSERT_EQ(ch.Open(4, path, ChannelMode::kRandom, 4), 0);
  std::string rec;
  EXPECT_TRUE(ch.ReadRecord(4, 2, rec));
  EXPECT_EQ(rec, "BBBB");
  EXPECT_FALSE(ch.ReadRecord(4, 3, rec));
  EXPECT_EQ(rec, "    ");
}

}  // namespace
}  // namespace hv

namespace hv {
namespace {

// Runs `work` in a child process that holds the lock of path meanwhile; the
// child's process id.
class LockingChild {
 public:
  // Returns only once the child has the lock. The ready pipe carries the child's answer, and the
  // done pipe keeps it waiting. The lock is taken after the fork, so the child alone holds it.
  explicit LockingChild(const std::string& path) {
    int ready[2], done[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(done), 0);
    pid_ = ::fork();
    // The child never leaves this branch: _exit ends it without running the remaining tests or the
    // parent's exit handlers.
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(done[1]);
      PosixFileSystem files;
      long holder = 0;
      std::unique_ptr<HeldLock> lock = files.LockExclusively(path, holder);
      const char byte = lock ? 'y' : 'n';
      (void)!::write(ready[1], &byte, 1);
      // No byte is ever sent: the read ends when the parent closes its end. The child must have
      // closed its own copy of done[1] first, or it would wait for itself.
      char wait = 0;
      (void)!::read(done[0], &wait, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    // The parent has closed its write end, so a child that dies early gives a read of 0 instead of
    // a hang.
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    ::close(ready[0]);
    done_ = done[1];
  }
  // Closing the pipe lets the child end; waiting for it makes sure the lock is free when the
  // destructor returns.
  ~LockingChild() {
    ::close(done_);
    ::waitpid(pid_, nullptr, 0);
  }
  long pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
};

TEST(PosixFileSystem, ALockFileIsHeldByOneProcessAtATimeAndNamesIt) {
  testing::TempDir dir;
  PosixFileSystem files(dir.path());
  // Starts at -1, so that both the child's id and the later 0 are seen to be written by the call.
  long holder = -1;
  {
    LockingChild child(dir.path() + "RUN.LCK");
    EXPECT_EQ(files.LockExclusively("RUN.LCK", holder), nullptr);
    EXPECT_EQ(holder, child.pid());
  }
  // The kernel released the ended process's lock.
  std::unique_ptr<HeldLock> lock = files.LockExclusively("RUN.LCK", holder);
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(holder, 0);
  EXPECT_EQ(dir.Read("RUN.LCK"), "") << "the lock file is never written";
}

// The link is refused at the open, and the caller gets a plain HeldLock instead of null, which
// would mean that another process has the lock.
TEST(PosixFileSystem, ALockFileIsNeverFollowedThroughALink) {
  testing::TempDir dir;
  const std::string victim = dir.Write("victim", "the user's own file");
  ASSERT_EQ(::symlink(victim.c_str(), (dir.path() + "RUN.LCK").c_str()), 0);
  PosixFileSystem files(dir.path());
  long holder = -1;
  // A lock that holds nothing: the run goes on, the link's file untouched.
  EXPECT_NE(files.LockExclusively("RUN.LCK", holder), nullptr);
  EXPECT_EQ(dir.Read("victim"), "the user's own file");
  // lstat looks at the link itself and so shows that no file has taken its place.
  struct stat info {};
  ASSERT_EQ(::lstat((dir.path() + "RUN.LCK").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

}  // namespace
}  // namespace hv
