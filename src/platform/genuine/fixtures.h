// The genuine record-manager files of the shared fixture folder, for tests.
// A test that needs one skips when the folder is missing, except under CI
// (the CI environment variable set), where it fails.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hv::genuine::fixtures {

inline std::string FixtureDir() { return std::string(HV_SHARED_DIR) + "/fixtures/btrieve/"; }

inline bool FixtureExists(const std::string& name) {
  struct stat st {};
  return ::stat((FixtureDir() + name).c_str(), &st) == 0;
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
