// The paths the engine takes: a name in the key buffer ends at its NUL
// byte, blanks inside it are part of it; a path longer than the engine or
// the system takes, a file that may not be read and one in a directory that
// may not be written each give the status that says so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "testing/engine_test_support.h"

namespace hv::engine::testing {
namespace {

namespace fs = std::filesystem;

void MakeFile(Harness& h, const std::string& name, int n) {
  ASSERT_EQ(h.Create(name, kNumberedStructure), 0) << name;
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, name), 0) << name;
  for (int i = 0; i < n; ++i) ASSERT_EQ(h.Insert(block, NumberedRecord(i)), 0);
  ASSERT_EQ(h.Close(block), 0);
}

// The records of a walk by key 0 of the file opened with `key` as its key
// buffer; -1 when the open fails (its status in openStatus).
int Walk(RecordEngine& engine, std::string key, int16_t& openStatus) {
  std::string block(128, ' ');
  std::string data(40, ' ');
  uint16_t length = 40;
  openStatus = engine.Call(op::kOpen, block, data.data(), length, key, 0);
  if (openStatus != 0) return -1;
  int n = 0;
  std::string k(255, ' ');
  for (int16_t get = op::kGetFirst;; get = op::kGetNext, ++n) {
    length = 40;
    if (engine.Call(get, block, data.data(), length, k, 0) != 0) break;
  }
  length = 0;
  engine.Call(op::kClose, block, data.data(), length, k, 0);
  return n;
}

// Runs check as a user that permissions bind (the process itself, or, for
// root, a child that has become nobody); true when it returned true.
bool AsUnprivileged(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether a user other than the owner can pass through every folder above
// the folder dir (one inside a private temporary folder cannot).
bool OthersReach(const std::string& dir) {
  const fs::path folder = fs::path(dir).parent_path();  // dir ends with its "/"
  for (fs::path d = folder.parent_path(); d != d.root_path(); d = d.parent_path()) {
    struct stat st {};
    if (::stat(d.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

TEST(EnginePaths, ANameEndsAtItsNulAndBlanksInsideItArePartOfIt) {
  Harness h;
  ASSERT_TRUE(fs::create_directory(h.Path("My Data")));
  // As the export passes it: the directory, the name padded to 13
  // characters, a NUL; anything after the NUL is not part of the name.
  std::string data = kNumberedStructure;
  std::string key = h.Path("My Data/NEW FILE.DAT") + "   " + std::string(1, '\0') + "rest";
  ASSERT_EQ(h.Call(op::kCreate, h.scratchBlock, data, key, 0), 0);
  EXPECT_TRUE(fs::is_regular_file(h.Path("My Data/NEW FILE.DAT")));
  EXPECT_FALSE(fs::exists(h.Path("My"))) << "the name was cut at its first blank";
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, "My Data/NEW FILE.DAT"), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(h.Insert(block, NumberedRecord(i)), 0);
  ASSERT_EQ(h.Close(block), 0);
  const std::string path = h.Path("My Data/NEW FILE.DAT");
  const std::string keys[] = {path + std::string(1, '\0'), path + std::string(200, ' '),
                              path + "  " + std::string(1, '\0') + "  X"};
  for (const std::string& k : keys) {
    int16_t status = -1;
    EXPECT_EQ(Walk(h.engine, k, status), 3) << "status " << status;
  }
  // A blank inside a name is not its end, and one in front is part of it.
  int16_t status = -1;
  EXPECT_EQ(Walk(h.engine, h.Path("My Data/NEW") + std::string(1, '\0'), status), -1);
  EXPECT_EQ(status, status::kFileNotFound);
  EXPECT_EQ(Walk(h.engine, h.Path("My Data/ NEW FILE.DAT") + std::string(1, '\0'), status), -1);
  EXPECT_EQ(status, status::kFileNotFound);
}

TEST(EnginePaths, APathTooLongIsSaidAsSuchAndNothingIsMade) {
  Harness h;
  // 600 characters and more: the system takes them, SQLite does not.
  std::string deep = h.Path(std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                            std::string(200, 'c') + "/");
  ASSERT_TRUE(fs::create_directories(deep));
  EXPECT_EQ(h.Create(deep.substr(h.dir.path().size()) + "LONG.DAT", kNumberedStructure),
            status::kPathTooLong);
  EXPECT_TRUE(fs::is_empty(deep)) << "the create left something behind";
  // A file made where the path is short, then moved deep.
  MakeFile(h, "SHORT.DAT", 5);
  fs::rename(h.Path("SHORT.DAT"), deep + "LONG.DAT");
  int16_t status = -1;
  EXPECT_EQ(Walk(h.engine, NameKey(deep + "LONG.DAT"), status), -1);
  EXPECT_EQ(status, status::kPathTooLong);
  // One name longer than the system takes.
  const std::string name = h.Path(std::string(300, 'n') + ".DAT");
  EXPECT_EQ(Walk(h.engine, NameKey(name), status), -1);
  EXPECT_EQ(status, status::kPathTooLong);
}

TEST(EnginePaths, AFileThatMayNotBeReadIsPermissionDeniedNotReadOnly) {
  Harness h;
  if (::geteuid() == 0 && !OthersReach(h.dir.path()))
    GTEST_SKIP() << "another user cannot reach " << h.dir.path();
  MakeFile(h, "SECRET.DAT", 3);
  ASSERT_EQ(::chmod(h.dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(h.Path("SECRET.DAT").c_str(), 0), 0);
  ASSERT_TRUE(fs::create_directory(h.Path("closed")));
  MakeFile(h, "closed/INSIDE.DAT", 3);
  ASSERT_EQ(::chmod(h.Path("closed").c_str(), 0700), 0);
  const std::string secret = h.Path("SECRET.DAT"), inside = h.Path("closed/INSIDE.DAT");
  EXPECT_TRUE(AsUnprivileged([&] {
    RecordEngine engine(EngineOptions{});
    int16_t file = -1, directory = -1;
    Walk(engine, NameKey(secret), file);
    Walk(engine, NameKey(inside), directory);  // the directory may not be searched
    return file == status::kPermissionDenied && directory == status::kPermissionDenied;
  }));
  ::chmod(h.Path("closed").c_str(), 0755);
}

TEST(EnginePaths, AFileInADirectoryThatMayNotBeWrittenIsReadAsImmutable) {
  Harness h;
  if (::geteuid() == 0 && !OthersReach(h.dir.path()))
    GTEST_SKIP() << "another user cannot reach " << h.dir.path();
  ASSERT_TRUE(fs::create_directory(h.Path("ro")));
  MakeFile(h, "ro/METERS.DAT", 7);
  ASSERT_EQ(::chmod(h.dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(h.Path("ro/METERS.DAT").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(h.Path("ro").c_str(), 0555), 0);
  const std::string path = h.Path("ro/METERS.DAT");
  EXPECT_TRUE(AsUnprivileged([&] {
    RecordEngine engine(EngineOptions{});
    int16_t status = -1;
    const int n = Walk(engine, NameKey(path), status);
    // Writes need the log beside the file: the file may only be read.
    std::string block(128, ' ');
    std::string key = NameKey(path);
    std::string data(40, ' ');
    uint16_t length = 40;
    if (engine.Call(op::kOpen, block, data.data(), length, key, 0) != 0) return false;
    data = NumberedRecord(100);
    length = 40;
    std::string k(255, ' ');
    const int16_t insert = engine.Call(op::kInsert, block, data.data(), length, k, 0);
    return status == 0 && n == 7 && insert == status::kAccessDenied;
  }));
  ::chmod(h.Path("ro").c_str(), 0755);
  EXPECT_EQ(fs::directory_iterator(h.Path("ro"))->path().filename(), "METERS.DAT");
  EXPECT_EQ(std::distance(fs::directory_iterator(h.Path("ro")), fs::directory_iterator()), 1)
      << "side files were left";
}

}  // namespace
}  // namespace hv::engine::testing
