/*
 * Backs the fuzz targets with files on disk and with readers that consume an input from the front.
 * The file helpers get their paths through ScratchDir, which makes the directory when it is
 * absent, so a target may call them in any order. Setup failures abort at once, while ScriptKeys
 * and InputCursor turn the remaining bytes into keys and texts.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sanitizer/common_interface_defs.h>

namespace hv::fuzz {
namespace {

// The directory's name follows from the process id, so that parallel
// workers of one target never share their files.
std::string ScratchName() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  if (base.back() != '/') base += '/';
  return base + "hvfuzz-" + std::to_string(getpid()) + "/";
}

// Takes the path from ScratchName, because ScratchDir would make the directory again during exit.
void RemoveScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchName(), ec);
}

}  // namespace

void Fault(const std::string& what) {
  // Through the sanitizers' report channel, which libFuzzer keeps open when
  // it closes the target's standard error (-close_fd_mask).
  __sanitizer_report_error_summary(("fault: " + what).c_str());
  // abort skips the atexit handlers, so the scratch files of a failing input stay on disk.
  std::abort();
}

void ExpectError(const FatalError& e, int number) {
  if (e.number() != number)
    Fault("error " + std::to_string(e.number()) + " raised at line " + std::to_string(e.line()) +
          " where only " + std::to_string(number) + " may be");
}

std::string ScratchDir() {
  std::string dir = ScratchName();
  // mkdir succeeds only for the call that makes the directory, so later calls do not register the
  // removal again.
  if (mkdir(dir.c_str(), 0700) == 0) std::atexit(RemoveScratchDir);
  return dir;
}

std::string WriteScratch(const std::string& name, std::string_view bytes) {
  const std::string path = ScratchDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
  return path;
}

std::vector<std::string> ScratchNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets a target compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveScratch(const std::string& name) { unlink((ScratchDir() + name).c_str()); }

void ClearScratch() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

// Holds the old directory as a descriptor, opened before the chdir, so that the destructor can
// return to it without a path.
InScratch::InScratch() : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
  if (previous_ < 0 || chdir(ScratchDir().c_str()) != 0) std::abort();
}

InScratch::~InScratch() {
  if (fchdir(previous_) != 0) std::abort();
  close(previous_);
}

std::string ScriptKeys::ReadKey(int timeoutMs) {
  if (script_.empty()) {
    // A poll (timeout 0) on a spent script just finds no key; any other wait throws.
    if (timeoutMs == 0) return {};
    throw OutOfKeys{};
  }
  const auto b = static_cast<uint8_t>(script_.front());
  script_.remove_prefix(1);
  if (b == 0xFF) {
    clock_.seconds += 1;
    return {};
  }
  if (b == 0) {
    // A 0 at the very end still gives a two-byte key, its second byte 0.
    const char scan = script_.empty() ? '\0' : script_.front();
    if (!script_.empty()) script_.remove_prefix(1);
    return std::string{'\0', scan};
  }
  // No typed path may leave the scratch directory.
  return std::string(1, b == '/' ? '_' : static_cast<char>(b));
}

// With '\n' as end, "ab\ncd" gives "ab", then "cd", then empty texts.
std::string InputCursor::TextUntil(char end) {
  std::string text;
  while (pos_ < size_) {
    const char c = static_cast<char>(data_[pos_++]);
    if (c == end) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace hv::fuzz
