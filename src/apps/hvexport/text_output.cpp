/*
 * Carries one text file from temporary name to final name over a single channel, so only one
 * output can be open at a time. The open flag is cleared by a finished rename or a discard, not by
 * a failed write.
 */
#include "apps/hvexport/text_output.h"

#include "apps/hvexport/pipelined_lines.h"

namespace hv {

namespace {
constexpr int kText = channel::kExportText;
}  // namespace

void RaiseFileError(Run& run, int number, const std::string& doing, const std::string& path,
                    int line) {
  run.values.errorContext = doing + " " + path;
  RaiseError(number, line);
}

void OpenTextOutput(Run& run, const std::string& path, TextOutput& out) {
  out.path = path;
  out.tempPath.clear();
  // Cleared before the attempt, so that a discard after a failed open does nothing.
  out.open = false;
  // One job is a run without threads: the file then has no write-behind.
  const bool threads = ExportJobsOf(run) > 1;
  Replacement made;
  const int opened = run.channels.OpenReplacement(kText, out.path, threads, made);
  if (opened != 0)
    RaiseFileError(run, opened, "creating",
                   made.fault.empty() ? out.path : out.path + " (" + made.fault + ")");
  out.tempPath = made.temporary;
  out.open = true;
}

void WriteTextOutput(Run& run, const TextOutput& out, std::string_view bytes) {
  const int failed = run.channels.Write(kText, bytes);
  if (failed != 0) RaiseFileError(run, failed, "writing", out.path);
}

void CommitTextOutput(Run& run, TextOutput& out) {
  // The last buffered lines reach the file here: a full disk shows now.
  const int closed = run.channels.Close(kText);
  // The flag is still set when this or the rename fails, so DiscardTextOutput can remove the
  // temporary file.
  if (closed != 0) RaiseFileError(run, closed, "writing", out.path);
  const int renamed = run.os.files.Rename(out.tempPath, out.path);
  if (renamed != 0) RaiseFileError(run, renamed, "renaming " + out.tempPath + " to", out.path);
  out.open = false;
}

void DiscardTextOutput(Run& run, TextOutput& out) noexcept {
  if (!out.open) return;
  // Cleared first, so a second call returns at once.
  out.open = false;
  run.channels.Close(kText);
  run.os.files.Remove(out.tempPath);
}

}  // namespace hv
