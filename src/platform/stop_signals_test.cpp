#include "platform/stop_signals.h"

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace hv {
namespace {

// The signals are the process's: each case runs in a child process of its
// own, set up as a caller would have left it, and reports by its exit
// status (0 when every check held, else the number of the failed check) or
// by the signal that ended it.
int InChild(
    const std::function<int()>& body, const std::function<void()>& caller = [] {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    caller();
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

bool Ignored(int signal) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler == SIG_IGN;
}

bool Default(int signal) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler == SIG_DFL;
}

bool Blocked(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(StopSignals, TheFirstStopSignalIsKeptAndThePipeSignalsAreIgnored) {
  const int status = InChild([] {
    CatchStopSignalsFromStart();
    if (!Ignored(SIGPIPE) || !Ignored(SIGXFSZ)) return 1;
    if (CaughtStopSignal() != 0) return 2;
    raise(SIGHUP);
    raise(SIGTERM);
    if (CaughtStopSignal() != SIGHUP) return 3;
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(StopSignals, HeldASignalStaysPendingUntilTheLookTakesIt) {
  const int status = InChild([] {
    CatchStopSignalsFromStart();
    HoldStopSignals();
    raise(SIGQUIT);
    if (!Blocked(SIGQUIT)) return 1;
    if (CaughtStopSignal() != SIGQUIT) return 2;
    // Taken: giving the signals back does not act on it a second time.
    HandSignalsBack();
    if (Blocked(SIGQUIT)) return 3;
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(StopSignals, ASignalAfterTheLastLookActsByItsDefaultAction) {
  const int status = InChild([] {
    CatchStopSignalsFromStart();
    HoldStopSignals();
    if (CaughtStopSignal() != 0) return 1;
    raise(SIGTERM);  // after the look: pending until the signals go back
    HandSignalsBack();
    return 2;  // not reached
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST(StopSignals, EverySignalGoesBackAsReceived) {
  // The caller ignores SIGHUP and SIGUSR1 (as nohup does) and blocks SIGUSR2.
  const auto caller = [] {
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGUSR1, SIG_IGN);
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &usr2, nullptr);
  };
  const int status = InChild(
      [] {
        CatchStopSignalsFromStart();
        if (!Ignored(SIGHUP)) return 1;  // one the caller ignores stays ignored
        if (Default(SIGTERM) || Ignored(SIGTERM)) return 2;
        std::signal(SIGALRM, SIG_IGN);  // as a library might
        HoldStopSignals();
        HandSignalsBack();
        for (const int s : {SIGINT, SIGTERM, SIGQUIT, SIGPIPE, SIGXFSZ, SIGALRM})
          if (!Default(s)) return 10 + s;
        if (!Ignored(SIGHUP) || !Ignored(SIGUSR1)) return 3;
        if (!Blocked(SIGUSR2) || Blocked(SIGTERM) || Blocked(SIGINT)) return 4;
        return 0;
      },
      caller);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(StopSignals, AfterAFailedHandOverTheyAreHeldAndCaughtAgain) {
  const int status = InChild([] {
    CatchStopSignalsFromStart();
    HoldStopSignals();
    HandSignalsBack();
    CatchStopSignalsAgain();
    if (!Blocked(SIGTERM) || !Ignored(SIGPIPE) || !Ignored(SIGXFSZ)) return 1;
    raise(SIGINT);
    if (CaughtStopSignal() != SIGINT) return 2;
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace hv
