/*
 * Implements the scripted key source, which advances the fake clock instead of waiting, and the
 * temporary directory that tests write their files into.
 */
#include "testing/fakes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hv::testing {

std::string ScriptedKeys::ReadKey(int timeoutMs) {
  if (script_.empty()) {
    if (timeoutMs == 0 && pollsMayRunDry) return "";
    ADD_FAILURE() << "scripted keys ran out";
    return "\x1b";
  }
  Entry e = script_.front();
  // Removed before its check runs, so Remaining() no longer counts it there.
  script_.pop_front();
  if (e.check) e.check();
  if (e.key.empty()) {
    // A pause's own length wins over the time-out; without one, a time-out of 500 moves the clock
    // 0.5 seconds.
    clock_.seconds += e.pause > 0 ? e.pause : timeoutMs / 1000.0;
  }
  return e.key;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "hvtest-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs a writable string.
  char* made = mkdtemp(tmpl.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::string(made) + "/";
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string full = path_ + name;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary);
  out << bytes;
  return full;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace hv::testing
