// What every fuzz target shares: a platform that touches nothing outside
// the process (no terminal, no other programs, a clock of its own, no
// record manager; no keyboard, or keys scripted by the input) and a scratch
// directory of the process for the files a target writes its input to.
//
// Each target is one libFuzzer entry point (LLVMFuzzerTestOneInput) over one
// reader of outside input. The outcomes a reader may have with bad input (a
// status, a FatalError it documents, an ImmediateEnd) are caught in the
// target; anything else escaping, a sanitizer report, a hang or a huge
// allocation is a fault that libFuzzer reports.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/platform.h"

namespace hv::fuzz {

// A clock that moves only when the keys say so.
class MovingClock : public Clock {
 public:
  double SecondsOfDay() override { return seconds; }
  DateTime Now() override { return {2026, 12, 22, 12, 0, 0}; }
  void SleepMs(int ms) override { seconds += ms / 1000.0; }
  double seconds = 12 * 3600.0;
};

// Thrown by ScriptKeys when a wait finds the script spent: the harness
// catches it, so that a loop waiting for a key can never hang a target.
struct OutOfKeys {};

// Keys taken from the input as the PC gives them: byte 0 and the next byte
// are an extended key, 255 is a pause (no key, the clock one second on),
// any other byte is that character ("/" typed as "_", so that no typed path
// leaves the scratch directory).
class ScriptKeys : public KeySource {
 public:
  ScriptKeys(MovingClock& clock, std::string_view script) : clock_(clock), script_(script) {}
  std::string ReadKey(int timeoutMs) override;

 private:
  MovingClock& clock_;
  std::string_view script_;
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
  int ReplaceProcess(const std::string&) override { return ENOENT; }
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
  // A headless run (no terminal, no keyboard).
  explicit FuzzPlatform(RecordManager* records = nullptr, bool monochrome = false)
      : platform{presenter,
                 keys,
                 clock,
                 speaker,
                 files,
                 shell,
                 records != nullptr ? *records : absent,
                 diagnostics,
                 /*headless=*/true,
                 monochrome} {}
  // A run with a screen whose keys come from the script.
  explicit FuzzPlatform(std::string_view keyScript)
      : script(clock, keyScript),
        platform{presenter,           script, clock, speaker, files, shell, absent, diagnostics,
                 /*headless=*/false,
                 /*monochrome=*/false} {}
  HeadlessPresenter presenter;
  HeadlessKeySource keys;
  MovingClock clock;
  ScriptKeys script{clock, {}};
  SilentSpeaker speaker;
  PosixFileSystem files;
  InertShell shell;
  AbsentRecords absent;
  StandardErrorDiagnostics diagnostics;
  Platform platform;
};

// Reports a broken expectation on standard error and aborts, which
// libFuzzer takes for a crash.
[[noreturn]] void Fault(const std::string& what);

// Faults unless the error is the one the reader may raise.
void ExpectError(const FatalError& e, int number);

// The process's scratch directory (made on first use, with a trailing "/");
// removed when the process ends normally.
std::string ScratchDir();

// Writes bytes to `name` in the scratch directory; returns the file's path.
std::string WriteScratch(const std::string& name, std::string_view bytes);

// The names in the scratch directory, sorted.
std::vector<std::string> ScratchNames();

// Removes `name` from the scratch directory if it is there.
void RemoveScratch(const std::string& name);

// Empties the scratch directory (for targets that make files of names the
// input chooses).
void ClearScratch();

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
