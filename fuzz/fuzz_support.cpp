#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

void RemoveScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchName(), ec);
}

}  // namespace

std::string ScratchDir() {
  std::string dir = ScratchName();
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

void RemoveScratch(const std::string& name) { unlink((ScratchDir() + name).c_str()); }

InScratch::InScratch() : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
  if (previous_ < 0 || chdir(ScratchDir().c_str()) != 0) std::abort();
}

InScratch::~InScratch() {
  if (fchdir(previous_) != 0) std::abort();
  close(previous_);
}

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
