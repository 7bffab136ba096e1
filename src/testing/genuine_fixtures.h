// The genuine record-manager files of the shared fixture folder, for tests.
// A test that needs one skips when the folder is missing, except under CI
// (the CI environment variable set), where it fails.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace hv::genuine::fixtures {

// The shared fixture folder that holds the genuine files (the one with
// MBBSEMU.DAT in it); empty when there is none.
inline std::string FixtureDir() {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::path(HV_SHARED_DIR) / "fixtures";
  for (const auto& entry : std::filesystem::directory_iterator(root, ec))
    if (entry.is_directory(ec) && std::filesystem::exists(entry.path() / "MBBSEMU.DAT", ec))
      return entry.path().string() + "/";
  return {};
}

inline bool FixtureExists(const std::string& name) {
  const std::string dir = FixtureDir();
  std::error_code ec;
  return !dir.empty() && std::filesystem::exists(dir + name, ec);
}

// The CRC-32 of WCCACMS2.crc: MPEG-2 form (polynomial 0x04C11DB7, initial
// value 0xFFFFFFFF, bits not reflected, no final xor).
inline uint32_t Crc32Mpeg2(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : bytes) {
    crc ^= uint32_t{c} << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

}  // namespace hv::genuine::fixtures

// Declares `var`, the path of fixture `name`, or leaves the test.
#define HV_GENUINE_FIXTURE(var, name)                                     \
  const std::string var = ::hv::genuine::fixtures::FixtureDir() + (name); \
  if (!::hv::genuine::fixtures::FixtureExists(name)) {                    \
    if (std::getenv("CI") != nullptr) {                                   \
      FAIL() << "fixture missing under CI: " << var;                      \
    } else {                                                              \
      GTEST_SKIP() << "fixture missing: " << var;                         \
    }                                                                     \
  }
