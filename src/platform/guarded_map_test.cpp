// Guarded copies out of a mapped file that is cut short while mapped: the
// copy fails and the process goes on, as often as it happens and on any
// thread; a SIGBUS that no guard owns still ends the process.
#include "platform/guarded_map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <thread>

#include "testing/fakes.h"

namespace hv::platform {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kPages = 4;

// A file of kPages pages (byte i holds i % 251), mapped whole; Cut leaves
// only its first page, so reads of the others fault.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    std::string bytes(kPages * kPage, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0 || ::write(fd_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return;
    void* map = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, fd_, 0);
    if (map != MAP_FAILED) bytes_ = static_cast<const uint8_t*>(map);
  }
  ~MappedFile() {
    if (bytes_ != nullptr) ::munmap(const_cast<uint8_t*>(bytes_), kPages * kPage);
    if (fd_ >= 0) ::close(fd_);
  }
  const uint8_t* bytes() const { return bytes_; }
  bool Cut() const { return ::ftruncate(fd_, kPage) == 0; }

 private:
  int fd_ = -1;
  const uint8_t* bytes_ = nullptr;
};

TEST(GuardedMap, CopiesWhatTheMappingHolds) {
  hv::testing::TempDir dir;
  MappedFile file(dir.path() + "whole");
  ASSERT_NE(file.bytes(), nullptr);
  GuardedMap map(file.bytes(), kPages * kPage);
  std::string out(5000, '\0');
  ASSERT_TRUE(map.Copy(out.data(), 100, out.size()));
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_EQ(static_cast<uint8_t>(out[i]), (100 + i) % 251) << i;
  unsigned sum = 0;
  auto add = [&] {
    for (size_t i = 0; i < kPages * kPage; i += kPage) sum += map.begin()[i];
  };
  ASSERT_TRUE(map.Run(add));
  EXPECT_EQ(sum, 0u + kPage % 251 + 2 * kPage % 251 + 3 * kPage % 251);
}

TEST(GuardedMap, AFileCutShortGivesFailedCopiesAsOftenAsItHappens) {
  hv::testing::TempDir dir;
  MappedFile file(dir.path() + "cut");
  ASSERT_NE(file.bytes(), nullptr);
  GuardedMap map(file.bytes(), kPages * kPage);
  ASSERT_TRUE(file.Cut());
  char out[200];
  // Each fault leaves SIGBUS as it was, so the next one is caught as well.
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(map.Copy(out, 2 * kPage + 10, sizeof out));
    EXPECT_FALSE(map.Copy(out, kPage - 100, sizeof out));  // across the new end
    EXPECT_TRUE(map.Copy(out, 10, sizeof out));
    EXPECT_EQ(static_cast<uint8_t>(out[0]), 10);
  }
  bool reached = false;
  auto read = [&] {
    volatile uint8_t byte = map.begin()[3 * kPage];
    (void)byte;
    reached = true;
  };
  EXPECT_FALSE(map.Run(read));
  EXPECT_FALSE(reached);
  bool otherThread = true;
  std::thread([&] { otherThread = map.Copy(out, 3 * kPage, 8); }).join();
  EXPECT_FALSE(otherThread);
}

// A SIGBUS that no guard owns ends the process as it would without the
// handler. Under the address sanitizer, its own handler was there before and
// reports the signal; otherwise the default action kills the process.
void ExpectDeathByBusError(void (*body)(const MappedFile&, const GuardedMap&)) {
  hv::testing::TempDir dir;
  MappedFile cut(dir.path() + "cut"), other(dir.path() + "other");
  ASSERT_NE(cut.bytes(), nullptr);
  ASSERT_NE(other.bytes(), nullptr);
  GuardedMap guardedOther(other.bytes(), kPages * kPage);
  ASSERT_TRUE(cut.Cut());
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_DEATH(body(cut, guardedOther), "AddressSanitizer.*BUS");
#else
  EXPECT_EXIT(body(cut, guardedOther), ::testing::KilledBySignal(SIGBUS), "");
#endif
}

TEST(GuardedMapDeathTest, ASigbusNoGuardOwnsStillEndsTheProcess) {
  using Body = void (*)(const MappedFile&, const GuardedMap&);
  const Body bodies[] = {
      // No guarded region running.
      [](const MappedFile& cut, const GuardedMap&) {
        volatile uint8_t byte = cut.bytes()[2 * kPage];
        (void)byte;
      },
      // A guarded region over another mapping.
      [](const MappedFile& cut, const GuardedMap& other) {
        auto read = [&] {
          volatile uint8_t byte = cut.bytes()[2 * kPage];
          (void)byte;
        };
        (void)other.Run(read);
      },
      // A SIGBUS sent, not a fault, inside a guarded region.
      [](const MappedFile&, const GuardedMap& other) {
        auto send = [] { ::raise(SIGBUS); };
        (void)other.Run(send);
      },
  };
  for (size_t i = 0; i < std::size(bodies); ++i) {
    SCOPED_TRACE(i);
    ExpectDeathByBusError(bodies[i]);
  }
}

}  // namespace
}  // namespace hv::platform
