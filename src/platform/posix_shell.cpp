/*
 * Runs other programs, reads and sets environment variables, and notes stop signals for code that
 * polls. CatchStopSignals installs a handler that stores the signal in caughtStop, and
 * PendingStopSignal returns it, or 0 before any came. RunCommand goes through the shell while
 * RunProgram starts a program directly with its arguments; both wait for it to end.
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

extern char** environ;

namespace hv {
namespace {

// The one value a signal handler may touch: the first stop signal caught.
// Everything else reads it through PendingStopSignal.
volatile std::sig_atomic_t caughtStop = 0;

extern "C" void OnStopSignal(int signal) {
  // The first signal is kept, so a later one does not change the reported cause.
  if (caughtStop == 0) caughtStop = signal;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

void PosixShell::CatchStopSignals() {
  for (int signal : kStopSignals) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    // A signal ignored from the start, as SIGHUP is under nohup, stays ignored.
    if (now.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = OnStopSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;  // no restart: a blocking read returns, and the flag is seen
    sigaction(signal, &act, nullptr);
  }
  // With these ignored, writing to a closed pipe or past the file size limit returns an error
  // instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int PosixShell::PendingStopSignal() { return caughtStop; }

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
  // A command ended by a signal has no exit code and gives -1 too.
  return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
}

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
  // execv discards unwritten stdio buffers, so they are flushed first.
  std::fflush(nullptr);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  execv(path.c_str(), argv);
  // Reached only when execv failed, since success does not return.
  return errno;
}

std::string PosixShell::GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v == nullptr ? std::string() : std::string(v);
}

void PosixShell::SetEnv(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace hv
