// Fakes for tests only: scripted keys that fail the test when they run out
// (so no test can hang), a fake clock that moves only when told, a beep
// counter, a shell that records what it was asked, and a TestPlatform that
// wires them with the real file system and a record manager of the test's
// choosing.
#pragma once

#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/record_codes.h"

namespace hv::testing {

class FakeClock : public Clock {
 public:
  double SecondsOfDay() override { return seconds; }
  DateTime Now() override { return now; }
  void SleepMs(int ms) override { seconds += ms / 1000.0; }
  double seconds = 12 * 3600.0;
  DateTime now{2026, 12, 22, 12, 0, 0};
};

// Keys given in order. An entry "" is a poll that finds nothing; Pause(s)
// makes a poll find nothing and moves the clock on by s seconds. A wait
// with a time-out moves the clock by that time-out when the next entry is a
// pause or nothing. Running out of keys fails the test and gives Esc.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(FakeClock& clock) : clock_(clock) {}
  void Add(const std::string& key) { script_.push_back({key, 0, nullptr}); }
  void Add(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) Add(k);
  }
  void Pause(double seconds) { script_.push_back({"", seconds, nullptr}); }
  // When the script reaches it, runs `check` (to look at the screen in the
  // middle of a wait); the poll then finds nothing.
  void AddCheck(std::function<void()> check) { script_.push_back({"", 0, std::move(check)}); }
  size_t Remaining() const { return script_.size(); }
  std::string ReadKey(int timeoutMs) override;
  // Counts the requests to drop waiting keys; the script itself is kept.
  void Flush() override { ++flushes; }
  int flushes = 0;
  bool Empty() const { return script_.empty(); }
  // Polls without waiting find nothing instead of failing when the script
  // is empty (for export loops that poll per record).
  bool pollsMayRunDry = false;

 private:
  struct Entry {
    std::string key;
    double pause;
    std::function<void()> check;
  };
  FakeClock& clock_;
  std::deque<Entry> script_;
};

class CountingSpeaker : public Speaker {
 public:
  void Beep() override { ++beeps; }
  int beeps = 0;
};

class RecordingShell : public Shell {
 public:
  int RunCommand(const std::string& commandLine) override {
    commands.push_back(commandLine);
    return 0;
  }
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override {
    programs.push_back(program);
    (void)args;
    return programAvailable ? 0 : -1;
  }
  int ReplaceProcess(const std::string& path) override {
    replacedWith.push_back(path);
    return path.empty() ? 0 : ENOENT;
  }
  std::string GetEnv(const std::string& name) override {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  }
  void SetEnv(const std::string& name, const std::string& value) override { env[name] = value; }
  int PendingStopSignal() override { return stopSignal; }
  // A stop signal that comes just as they are held (stopAtHold, when not 0).
  void HoldStopSignals() override {
    ++holds;
    if (stopAtHold != 0 && stopSignal == 0) stopSignal = stopAtHold;
  }
  void HandSignalsBack() override { ++handedBack; }

  std::vector<std::string> commands;
  std::vector<std::string> programs;
  std::vector<std::string> replacedWith;
  std::map<std::string, std::string> env;
  bool programAvailable = false;
  int stopSignal = 0;  // what PendingStopSignal answers
  int stopAtHold = 0;
  int holds = 0;
  int handedBack = 0;
};

// A record manager that answers every call with "not loaded",
// for tests that never reach data files.
class NoRecordManager : public RecordManager {
 public:
  int16_t Call(int16_t, std::string&, char*, uint16_t&, std::string&, int16_t) override {
    return status::kNotLoaded;
  }
};

// Diagnostic lines kept for the test to read, in the order written.
class RecordingDiagnostics : public Diagnostics {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Everything a test Run needs. Records defaults to NoRecordManager and the
// files to the real ones; pass others to the constructor (a
// MemoryFileSystem, or a PosixFileSystem with a directory of its own).
struct TestPlatform {
  explicit TestPlatform(RecordManager* records = nullptr, FileSystem* fileSystem = nullptr)
      : keys(clock),
        platform{presenter,
                 keys,
                 clock,
                 speaker,
                 fileSystem != nullptr ? *fileSystem : files,
                 shell,
                 records != nullptr ? *records : noRecords,
                 diagnostics,
                 /*headless=*/false,
                 /*monochrome=*/false} {}
  HeadlessPresenter presenter;
  FakeClock clock;
  ScriptedKeys keys;
  CountingSpeaker speaker;
  PosixFileSystem files;
  RecordingShell shell;
  NoRecordManager noRecords;
  RecordingDiagnostics diagnostics;
  Platform platform;
};

// A fresh temporary directory, removed with everything in it at the end of
// the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The directory with a trailing "/", ready to be used as a prefix.
  const std::string& path() const { return path_; }
  // Writes a file (bytes as given) below the directory; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace hv::testing
