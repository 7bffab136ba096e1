// The bundle of interfaces to the outside that every operation reaches
// through its run state. main wires the real ones; tests wire fakes.
#pragma once

#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/file_system.h"
#include "platform/key_source.h"
#include "platform/presenter.h"
#include "platform/record_manager.h"
#include "platform/shell.h"
#include "platform/speaker.h"

namespace hv {

struct Platform {
  Presenter& presenter;
  KeySource& keys;
  Clock& clock;
  Speaker& speaker;
  FileSystem& files;
  Shell& shell;
  RecordManager& records;
  // Diagnostic lines: standard error in the programs.
  Diagnostics& diagnostics;
  // No terminal: dialogs go to the diagnostic lines and close at once.
  bool headless = false;
  // The display shows no colours (monochrome colour sets apply).
  bool monochrome = false;
};

}  // namespace hv
