// hvtool dump on genuine record-manager files: their records in key order,
// and the reason when one is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "apps/hvtool/data/data_commands.h"
#include "testing/fakes.h"
#include "testing/genuine_fixtures.h"

namespace hv::tool {
namespace {

TEST(GenuineDump, ListsTheRecordsInKeyOrderAndNamesTheFormat) {
  HV_GENUINE_FIXTURE(path, "MBBSEMU.DAT");
  std::ostringstream out, err;
  ASSERT_EQ(RunDump(path, 3, true, out, err), 0) << err.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("record length 74, page size 512, 4 keys, 4 records"), std::string::npos);
  EXPECT_NE(text.find("genuine 5.x file, read-only"), std::string::npos);
  // Key 3 is the autoincrement value 1 to 4 at offset 70.
  size_t at = 0;
  for (const char* tail :
       {" 01 00 00 00\n", " 02 00 00 00\n", " 03 00 00 00\n", " 04 00 00 00\n"}) {
    at = text.find(tail, at);
    ASSERT_NE(at, std::string::npos) << tail;
  }
}

TEST(GenuineDump, SaysWhyAFileIsRefused) {
  HV_GENUINE_FIXTURE(path, "GALTELA.DAT");
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  bytes[4096 + 0x4A] = 0x00;
  bytes[4096 + 0x4B] = 0x07;  // version 7 in the current control record
  hv::testing::TempDir dir;
  const std::string copy = dir.Write("NEWER.DAT", bytes);
  std::ostringstream out, err;
  EXPECT_EQ(RunDump(copy, 0, false, out, err), 1);
  EXPECT_NE(err.str().find("status 30"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("a genuine file of version 7 or later"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace hv::tool
