/*
 * Adapts the platform's stop-signal flag to hvtool and words the line that a stopped command
 * writes.
 */
#include "apps/hvtool/stopping.h"

#include <csignal>

#include "platform/shell.h"
#include "platform/stop_signals.h"

namespace hv::tool {
namespace {

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

void CatchToolStopSignals() {
  CatchStopSignalsFromStart();
  // hvtool dump | head: the reader gone ends the dump, as before.
  std::signal(SIGPIPE, SIG_DFL);
}

int StopSignal() { return CaughtStopSignal(); }

// The line comes without a newline, so the caller adds it. With command "load", SIGTERM and one
// incomplete output X it reads "hvtool: load: stopped by SIGTERM; not complete: X".
std::string StoppedLine(const std::string& command, int signal,
                        const std::vector<std::string>& complete,
                        const std::vector<std::string>& incomplete) {
  std::string line = "hvtool: " + command + ": stopped by " + SignalName(signal);
  if (!complete.empty()) line += "; complete: " + Joined(complete);
  if (!incomplete.empty()) line += "; not complete: " + Joined(incomplete);
  return line;
}

}  // namespace hv::tool
