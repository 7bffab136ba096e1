/*
 * Reads the local wall clock, pauses the calling thread and rings the terminal bell.
 */
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/clock.h"
#include "platform/speaker.h"

#include <unistd.h>

namespace hv {

double SystemClock::SecondsOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // Whole seconds and fraction come from the same reading; two readings could straddle a second
  // and disagree.
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const double frac =
      static_cast<double>(duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000) /
      1e6;
  // 01:02:03.5 gives 3600 + 120 + 3 + 0.5 = 3723.5.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
}

DateTime SystemClock::Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

void SystemClock::SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void TerminalSpeaker::Beep() {
  // Keeps the bell character out of output redirected to a file or pipe.
  if (isatty(STDOUT_FILENO)) {
    const char bell = '\a';
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, &bell, 1);
  }
}

}  // namespace hv
