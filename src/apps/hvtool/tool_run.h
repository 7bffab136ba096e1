// A headless run of the data layers for hvtool's data commands: no
// terminal, no keyboard, the record engine, and the dictionary's reports
// collected as plain lines so that the command can say what went wrong.
#pragma once

#include <string>
#include <vector>

#include "apps/hvtool/tool_report.h"
#include "dictionary/data_run.h"
#include "engine/record_engine.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/key_source.h"
#include "platform/presenter.h"
#include "platform/shell.h"
#include "platform/speaker.h"

namespace hv::tool {

class SilentSpeaker : public Speaker {
 public:
  void Beep() override {}
};

struct ToolRun {
  // readThreads: the threads that read a long walk ahead (the engine's
  // read-ahead), 0 for none.
  explicit ToolRun(int readThreads = 0);
  ToolRun(const ToolRun&) = delete;
  ToolRun& operator=(const ToolRun&) = delete;

  // The dictionary's reports since the last call, one readable line each.
  std::vector<std::string> TakeMessages() { return report.Take(); }

  HeadlessPresenter presenter;
  HeadlessKeySource keys;
  SystemClock clock;
  SilentSpeaker speaker;
  PosixFileSystem files;
  PosixShell shell;
  engine::RecordEngine engine;  // genuine files too
  StandardErrorDiagnostics diagnostics;
  Platform platform;
  RunEnv env;
  DataRun run;
  ToolReport report;
};

// The slot every data command uses.
inline constexpr int16_t kToolSlot = 1;

}  // namespace hv::tool
