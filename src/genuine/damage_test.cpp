// Damaged copies of the genuine fixtures: cut short at many lengths and with
// bytes changed in the control records, the page tables, the page headers
// and the fragment tables. Each one must open with a status or read soundly;
// the sanitizers catch any read outside a buffer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>

#include "genuine/bytes.h"
#include "genuine/reader.h"
#include "testing/fakes.h"
#include "testing/genuine_fixtures.h"

namespace hv::genuine {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Opens the damaged copy and reads what it offers; returns the open status.
int16_t OpenAndRead(const std::string& path) {
  Reader r;
  const int16_t status = r.Open(path);
  if (status != 0) {
    EXPECT_TRUE(status == status::kIoError || status == status::kNotDataFile) << status;
    EXPECT_FALSE(r.message().empty());
    return status;
  }
  std::vector<uint32_t> addresses;
  EXPECT_EQ(r.Scan([&](uint32_t a, const uint8_t*) {
    if (addresses.size() < 64) addresses.push_back(a);
  }),
            0);
  std::string whole;
  std::vector<uint8_t> buffer(r.layout().recordLength + 40u);
  for (uint32_t a : addresses) {
    const int16_t st = r.ReadWhole(a, whole);
    EXPECT_TRUE(st == 0 || st == status::kIoError) << st;
    size_t length = 0;
    const int16_t st2 = r.Read(a, buffer.data(), buffer.size(), length);
    EXPECT_TRUE(st2 == 0 || st2 == status::kIoError) << st2;
    EXPECT_LE(length, buffer.size());
  }
  return status;
}

// The byte ranges worth damaging: control records, page tables, the headers
// of the first pages and the fragment tables at the ends of pages.
std::set<size_t> Targets(const std::string& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const bool v6 = p[0] == 'F';
  const size_t page = ReadLE16(p + 8);
  std::set<size_t> at;
  for (size_t i = 0; i < 0x1A0; ++i) at.insert(i);
  if (v6) {
    for (size_t i = 0; i < 0x1A0; ++i) at.insert(page + i);
    for (size_t t : {2 * page, 3 * page})
      for (size_t i = 0; i < 0xA0; ++i) at.insert(t + i);
    for (size_t i = 0; i < 4; ++i) at.insert(page + 0xF10 + i);  // key table
  }
  const size_t pages = bytes.size() / page;
  for (size_t n = 1; n < std::min<size_t>(pages, 24); ++n) {
    for (size_t i = 0; i < 12; ++i) at.insert(n * page + i);
    for (size_t i = 1; i <= 16; ++i) at.insert((n + 1) * page - i);
  }
  return at;
}

class Copy {
 public:
  Copy(const std::string& bytes) : path_(dir_.Write("DAMAGED.DAT", bytes)) {
    fd_ = ::open(path_.c_str(), O_RDWR);
  }
  ~Copy() { ::close(fd_); }
  void Put(size_t at, uint8_t value) {
    ASSERT_EQ(::pwrite(fd_, &value, 1, static_cast<off_t>(at)), 1);
  }
  void Cut(size_t length) { ASSERT_EQ(::ftruncate(fd_, static_cast<off_t>(length)), 0); }
  const std::string& path() const { return path_; }

 private:
  hv::testing::TempDir dir_;
  std::string path_;
  int fd_ = -1;
};

class GenuineDamage : public ::testing::TestWithParam<const char*> {};

TEST_P(GenuineDamage, ChangedBytesGiveAStatusOrSoundReads) {
  HV_GENUINE_FIXTURE(path, GetParam());
  const std::string bytes = Slurp(path);
  Copy copy(bytes);
  int refused = 0;
  for (size_t at : Targets(bytes)) {
    if (at >= bytes.size()) continue;
    const auto original = static_cast<uint8_t>(bytes[at]);
    for (int change : {0xFF, 0x01, 0x80}) {
      SCOPED_TRACE(::testing::Message() << "byte " << at << " ^ " << change);
      copy.Put(at, static_cast<uint8_t>(original ^ change));
      if (OpenAndRead(copy.path()) != 0) ++refused;
    }
    copy.Put(at, original);
  }
  EXPECT_GT(refused, 0);                   // the damage was seen at least sometimes
  EXPECT_EQ(OpenAndRead(copy.path()), 0);  // and the restored copy reads again
}

TEST_P(GenuineDamage, TruncatedCopiesGiveAStatus) {
  HV_GENUINE_FIXTURE(path, GetParam());
  const std::string bytes = Slurp(path);
  Copy copy(bytes);
  const size_t page = ReadLE16(reinterpret_cast<const uint8_t*>(bytes.data()) + 8);
  std::set<size_t, std::greater<>> lengths{0, 1, 3, 4, 5, 100, 0x110, 511, 512, 513};
  for (size_t n = 1; n * page < bytes.size() && n < 40; ++n)
    for (size_t d : {page * n - 1, page * n, page * n + 1, page * n + page / 2}) lengths.insert(d);
  for (size_t k = 1; k < 64; ++k) lengths.insert(bytes.size() * k / 64);
  lengths.insert(bytes.size() - 1);
  for (size_t length : lengths) {  // longest first, so each cut only shortens
    if (length >= bytes.size()) continue;
    SCOPED_TRACE(::testing::Message() << "cut at " << length);
    copy.Cut(length);
    // A cut inside trailing unused pages may leave a sound file; a cut that
    // reaches pages in use must be seen.
    const int16_t status = OpenAndRead(copy.path());
    if (length < bytes.size() / 2) {
      EXPECT_NE(status, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFixture, GenuineDamage,
                         ::testing::Values("MBBSEMU.DAT", "VARIABLE.DAT", "MBMGEPLT.DAT",
                                           "GALTELA.DAT", "WGSMENU2.DAT", "WCCACMS2.DAT",
                                           "MULTIACS.DAT"),
                         [](const auto& param) {
                           std::string name = param.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace hv::genuine
