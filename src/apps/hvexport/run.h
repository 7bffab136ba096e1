// The export program's whole run state: it owns the run environment, the
// screen toolkit's and the data layers' parts, and keeps what only the export
// needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/data_run.h"
#include "platform/file_system.h"
#include "platform/record_manager.h"
#include "screen/screen_run.h"

namespace hv {

// The export uses slot 1 for every data file; slot 0 is never filled.
inline constexpr int16_t kMaxFileSlot = 1;

struct Run {
  explicit Run(Platform& platform) : env(platform), screen(env), data(env) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  RunEnv env;
  ScreenRun screen;
  DataRun data;

  // The shared status of the dictionary, open and record operations.
  int16_t status = 0;
  // A fatal error was reported; the program's own end then gives status 1.
  bool fatalReported = false;
  // Files that a fault kept from being exported completely (a failed walk,
  // a known name that is no data file...); any makes the own end give 1.
  int failedFiles = 0;
  // The missing dictionary was named (once per run).
  bool missingDictionarySaid = false;
  // Known files exported (their text file begun), and known files passed
  // over for want of a usable definition.
  int exportedFiles = 0;
  int passedOverFiles = 0;
  // The stop signal that ended the run (stop.h), or 0.
  int stoppedBy = 0;
  // The data file handed to the export of one file (DATA/METERS.DAT) while
  // it is looked up and exported, else empty.
  std::string exportingData;
  // The text file being written while a file is exported, else empty.
  std::string exportingText;
  // The watcher of lock waits that the record manager was given for the run
  // (lock_wait.h), or null: a thread that walks a file in the main thread's
  // place hands its waits over to be shown by it.
  LockWaitWatcher* lockWaits = nullptr;
  // The data directory's export lock, held for the run (export_lock.h).
  std::unique_ptr<HeldLock> exportLock;
  // Lines for standard error that the shutdown writes once the terminal is
  // given back.
  std::vector<std::string> closingLines;
};

}  // namespace hv
