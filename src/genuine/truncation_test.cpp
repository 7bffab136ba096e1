// A genuine file cut short by another program while it is open and mapped:
// the reads that follow give damage (status 2), never a crash. Where the
// reader holds a lease, the other program's truncate waits for it, the reader
// sees the break at its next calls, reads with pread from then on and lets
// the lease go. A file this test holds open for writing cannot be leased:
// the truncate goes through at once and the reader's next copy out of the
// mapping past the new end faults (SIGBUS), which its guard turns into
// damage; the reader then reads with pread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "genuine/genuine_file.h"
#include "genuine/reader.h"
#include "platform/record_codes.h"
#include "testing/fakes.h"
#include "testing/synthetic_genuine_file.h"

namespace hv::genuine {
namespace {

constexpr size_t kRecords = 3000;  // about 75 pages of 4096 bytes
constexpr off_t kCutTo = 8192;     // the control record and a page or so

TEST(GenuineTruncation, AFileCutShortDuringAWalkGivesDamage) {
  struct Case {
    Format format;
    bool leasable;
  };
  const Case cases[] = {
      {Format::kPre6, true}, {Format::kV6, true}, {Format::kPre6, false}, {Format::kV6, false}};
  for (const auto [format, leasable] : cases) {
    SCOPED_TRACE(::testing::Message()
                 << static_cast<int>(format) << (leasable ? " leased" : " unleased"));
    SyntheticFile spec;
    spec.format = format;
    spec.pageSize = 4096;
    spec.recordLength = 100;
    KeySegment account;
    account.length = 10;
    spec.segments = {account};
    hv::testing::TempDir dir;
    const std::string path = dir.path() + "CUT.DAT";
    WriteSyntheticFile(path, spec, kRecords, [](size_t i, std::string& r) {
      r.assign(100, ' ');
      r.replace(0, 10, std::to_string(1'000'000'000 + (i * 7919) % kRecords));
    });
    const int writer = leasable ? -1 : ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(writer >= 0, !leasable);
    auto reader = std::make_unique<Reader>();
    ASSERT_EQ(reader->Open(path), 0) << reader->message();
    const Reader& reads = *reader;
    auto file = std::make_unique<GenuineFile>(std::move(reader));
    std::string record(100, ' '), key(10, ' ');
    const auto get = [&](engine::GetOp op) {
      uint16_t length = 100;
      return file->Get(op, record.data(), length, key, 0);
    };
    ASSERT_EQ(get(engine::GetOp::kFirst), 0);  // builds the key order
    for (int i = 0; i < 10; ++i) ASSERT_EQ(get(engine::GetOp::kNext), 0);
    ASSERT_TRUE(reads.mapped());
    ASSERT_EQ(reads.leased(), leasable);

    // The other program: says it is about to cut the file, then cuts it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      const char go = 'g';
      if (::write(ready[1], &go, 1) != 1) ::_exit(3);
      ::_exit(::truncate(path.c_str(), kCutTo) == 0 ? 0 : 4);
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);

    // Walk on, again from the first record at each end of the file, until
    // a get fails: the walks before the cut end with 9, the first one after
    // it finds a record past the new end.
    int16_t status = 0;
    bool childDone = false;
    int childStatus = -1;
    for (int round = 0; round < 2000 && (status == 0 || status == 9); ++round) {
      if (!childDone && ::waitpid(child, &childStatus, WNOHANG) == child) childDone = true;
      status = get(engine::GetOp::kNext);
      while (status == 0) status = get(engine::GetOp::kNext);
      if (status == 9) status = get(engine::GetOp::kFirst);
    }
    EXPECT_EQ(status, status::kIoError);
    EXPECT_FALSE(reads.mapped());
    if (!childDone) {
      ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
    }
    ASSERT_TRUE(WIFEXITED(childStatus));
    EXPECT_EQ(WEXITSTATUS(childStatus), 0);
    file->Close();
    if (writer >= 0) ::close(writer);

    // Opened again, the short file is damaged.
    Reader again;
    EXPECT_EQ(again.Open(path), status::kIoError);
  }
}

}  // namespace
}  // namespace hv::genuine
