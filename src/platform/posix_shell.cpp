/*
 * Runs other programs for PosixShell and passes its stop-signal calls on to the functions of
 * stop_signals.h. RunCommand goes through the system's shell, RunProgram starts the program
 * directly, and both wait for the end. ReplaceProcess comes back only for an empty path or a
 * failure.
 */
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/shell.h"
#include "platform/stop_signals.h"

extern char** environ;

namespace hv {

void PosixShell::CatchStopSignals() { CatchStopSignalsFromStart(); }

int PosixShell::PendingStopSignal() { return CaughtStopSignal(); }

// Without hv:: the name would find this member, which would call itself.
void PosixShell::HoldStopSignals() { hv::HoldStopSignals(); }

void PosixShell::HandSignalsBack() { hv::HandSignalsBack(); }

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "signal " + std::to_string(signal);
  }
}

int PosixShell::RunCommand(const std::string& commandLine) {
  const int rc = std::system(commandLine.c_str());
  // -1 also stands for a command ended by a signal.
  return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
}

// The arguments reach the program as they are, with no shell to split or expand them.
int PosixShell::RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int PosixShell::ReplaceProcess(const std::string& path) {
  if (path.empty()) return 0;
  // execv drops whatever stdio still buffers.
  std::fflush(nullptr);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  hv::HandSignalsBack();
  execv(path.c_str(), argv);
  // Saved before catching the signals again can change errno.
  const int failure = errno;
  CatchStopSignalsAgain();
  return failure;
}

std::string PosixShell::GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v == nullptr ? std::string() : std::string(v);
}

void PosixShell::SetEnv(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace hv
