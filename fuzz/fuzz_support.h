// What every fuzz target shares: a platform that touches nothing outside
// the process (no terminal, no keyboard, no other programs, a clock that
// stands still, no record manager) and a scratch directory of the process
// for the files a target writes its input to.
//
// Each target is one libFuzzer entry point (LLVMFuzzerTestOneInput) over one
// reader of outside input. The outcomes a reader may have with bad input (a
// status, a FatalError it documents, an ImmediateEnd) are caught in the
// target; anything else escaping, a sanitizer report, a hang or a huge
// allocation is a fault that libFuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace hv::fuzz {

class StillClock : public Clock {
 public:
  double SecondsOfDay() override { return 12 * 3600.0; }
  DateTime Now() override { return {2026, 12, 22, 12, 0, 0}; }
  void SleepMs(int) override {}
};

class SilentSpeaker : public Speaker {
 public:
  void Beep() override {}
};

// Runs nothing and starts nothing; the environment is empty.
class InertShell : public Shell {
 public:
  int RunCommand(const std::string&) override { return 0; }
  int RunProgram(const std::string&, const std::vector<std::string>&) override { return -1; }
  void ReplaceProcess(const std::string&) override {}
  std::string GetEnv(const std::string&) override { return {}; }
  void SetEnv(const std::string&, const std::string&) override {}
};

// Every call gives status 20 (the record manager is not loaded).
class AbsentRecords : public RecordManager {
 public:
  int16_t Call(int16_t, std::string&, char*, uint16_t&, std::string&, int16_t) override {
    return 20;
  }
};

struct FuzzPlatform {
  explicit FuzzPlatform(RecordManager* records = nullptr, bool monochrome = false)
      : platform{presenter,
                 keys,
                 clock,
                 speaker,
                 files,
                 shell,
                 records != nullptr ? *records : absent,
                 /*headless=*/true,
                 monochrome} {}
  HeadlessPresenter presenter;
  HeadlessKeySource keys;
  StillClock clock;
  SilentSpeaker speaker;
  PosixFileSystem files;
  InertShell shell;
  AbsentRecords absent;
  Platform platform;
};

// The process's scratch directory (made on first use, with a trailing "/");
// removed when the process ends normally.
std::string ScratchDir();

// Writes bytes to `name` in the scratch directory; returns the file's path.
std::string WriteScratch(const std::string& name, std::string_view bytes);

// Removes `name` from the scratch directory if it is there.
void RemoveScratch(const std::string& name);

// Makes the scratch directory the current one for the scope (for readers of
// files named without a directory) and goes back after.
class InScratch {
 public:
  InScratch();
  ~InScratch();
  InScratch(const InScratch&) = delete;
  InScratch& operator=(const InScratch&) = delete;

 private:
  int previous_;
};

// Takes an input apart from the front: single bytes, little-endian numbers
// and texts; past the end every read gives zeros or empty texts.
class InputCursor {
 public:
  InputCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <typename T>
  T Number() {
    T v{};
    auto* bytes = reinterpret_cast<uint8_t*>(&v);
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = Byte();
    return v;
  }
  // Up to the next byte `end` (dropped) or the end of the input.
  std::string TextUntil(char end);
  // The bytes not read yet.
  std::string_view Rest() const {
    return {reinterpret_cast<const char*>(data_) + pos_, size_ - pos_};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace hv::fuzz
