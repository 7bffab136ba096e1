// Running other programs, the process environment, the signals the process
// is sent, passing control on.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace hv {

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs a command line through the system shell and waits; its exit status.
  virtual int RunCommand(const std::string& commandLine) = 0;
  // Runs a program found on the search path, without a shell, and waits;
  // -1 when it could not be started.
  virtual int RunProgram(const std::string& program, const std::vector<std::string>& args) = 0;
  // Replaces this process with the program at path, its signals given back
  // as the process received them (stop_signals.h); returns only on failure,
  // with the system's error number (0 for an empty path), the stop signals
  // then held and caught again.
  virtual int ReplaceProcess(const std::string& path) = 0;

  // Environment variables; an unset one reads as empty.
  virtual std::string GetEnv(const std::string& name) = 0;
  virtual void SetEnv(const std::string& name, const std::string& value) = 0;

  // From here on SIGINT, SIGTERM, SIGHUP and SIGQUIT ask the run to stop
  // (the first one is kept, see PendingStopSignal) instead of ending the
  // process at once; one the caller ignores stays ignored. SIGPIPE and
  // SIGXFSZ are ignored, so that a closed pipe or a file-size limit makes a
  // write fail instead of ending the process. (hvexport catches them before
  // its first instruction already; this does nothing more then.)
  virtual void CatchStopSignals() {}
  // The first stop signal caught, or 0; while they are held, one pending.
  virtual int PendingStopSignal() { return 0; }
  // Before the last look at PendingStopSignal: a stop signal that comes
  // from here on stays pending, for that look or for the end.
  virtual void HoldStopSignals() {}
  // The run ends without passing control on: every signal as received, so
  // that one still pending, or coming now, acts by its default action.
  virtual void HandSignalsBack() {}
};

class PosixShell : public Shell {
 public:
  int RunCommand(const std::string& commandLine) override;
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override;
  int ReplaceProcess(const std::string& path) override;
  std::string GetEnv(const std::string& name) override;
  void SetEnv(const std::string& name, const std::string& value) override;
  void CatchStopSignals() override;
  int PendingStopSignal() override;
  void HoldStopSignals() override;
  void HandSignalsBack() override;
};

// "SIGTERM" for 15, and so on for the stop signals; "signal N" otherwise.
std::string SignalName(int signal);

}  // namespace hv
