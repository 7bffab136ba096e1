// hvexport: the suite's export program. Started by the menu with no
// arguments; everything it needs comes from the hand-over values, the
// passthru file and the files of the suite. --help and --version answer
// without touching the suite.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "apps/hvexport/command_line.h"
#include "apps/hvexport/fatal_report.h"
#include "apps/hvexport/file_export.h"
#include "apps/hvexport/startup.h"
#include "engine/record_engine.h"
#include "environment/immediate_end.h"
#include "genuine/genuine_file.h"
#include "input/device_selection.h"
#include "platform/console.h"
#include "platform/executor.h"
#include "platform/stop_aware_keys.h"
#include "platform/stop_signals.h"
#include "platform/terminal_caps.h"

namespace {

// The program's first code, run from the start-up hooks before the
// libraries' initialisation (their static constructors) and before main: a
// stop signal in those first milliseconds stops the run like any other
// instead of ending the process by its default action. Only the loader's
// work, and a sanitizer's runtime start in such builds, come before it.
extern "C" void CatchStopSignalsFirst(int, char**, char**) { hv::CatchStopSignalsFromStart(); }
using StartHook = void (*)(int, char**, char**);
[[gnu::used, gnu::section(".preinit_array")]] const StartHook kCatchFirst = CatchStopSignalsFirst;

}  // namespace

int main(int argc, char** argv) {
  const hv::CommandLineAnswer answer =
      hv::AnswerCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (!answer.runExport) {
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    return answer.exitStatus;
  }
  hv::PosixFileSystem files;
  hv::PosixShell shell;
  // Done already before main; said here, as the terminal that is taken over
  // next leaves these signals to the run only when they are caught.
  shell.CatchStopSignals();
  hv::SystemClock clock;
  hv::TerminalSpeaker speaker;
  hv::StandardErrorDiagnostics diagnostics;
  // The engine's own files, and genuine record-manager files read in place.
  hv::engine::EngineOptions engineOptions = hv::genuine::WithGenuineFiles();
  engineOptions.files = &files;
  // Reads of long walks take as many threads as the lines do; one job is a
  // run without threads.
  const int jobs = hv::ExportJobs(shell.GetEnv("HV_EXPORT_JOBS"), hv::platform::HardwareThreads());
  engineOptions.readThreads = jobs > 1 ? jobs : 0;
  hv::engine::RecordEngine records{engineOptions};

  const bool terminal =
      !hv::WantsHeadless(shell.GetEnv("HV_SCREEN"), isatty(STDIN_FILENO), isatty(STDOUT_FILENO));
  const bool monochrome =
      !shell.GetEnv("NO_COLOR").empty() || (terminal && !hv::TerminalShowsColours(STDOUT_FILENO));
  hv::Console console = hv::OpenConsole(terminal, !monochrome);
  hv::Presenter& presenter = *console.presenter;
  hv::StopAwareKeys keys(*console.keys, shell);
  hv::Platform platform{presenter, keys,    clock,       speaker,          files,
                        shell,     records, diagnostics, console.headless, monochrome};

  auto run = std::make_unique<hv::Run>(platform);
  hv::InstallDeviceSelection(run->screen);
  try {
    return hv::RunExport(*run);
  } catch (const hv::ImmediateEnd& end) {
    presenter.Restore();
    for (const auto& line : end.lines()) diagnostics.WriteLine(line);
    return end.exitStatus();
  } catch (const hv::ReportFailed& failed) {
    // Even the error report could not be written: end at once, without
    // the shutdown, naming both failures.
    presenter.Restore();
    diagnostics.WriteLine(failed.what());
    return hv::exit_status::kAfterFatal;
  }
}
