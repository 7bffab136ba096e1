// The text file of one export, written under a temporary name in the data
// directory and put in place only when the export ends, so that a failed or
// interrupted export never destroys an earlier complete file.
//
// OpenTextOutput creates a temporary file NAME.TXT.new-PID-XXXXXXXX beside
// NAME.TXT on the export's text channel (FileSystem::OpenReplacement: made
// under a name of its own, never through a link or anything else that
// stands there; the leftovers of runs that were killed are removed), with
// write-behind when the export has threads, so that the file system can
// prepare the rename while the lines are written (NAME.TXT's bytes are not
// touched). CommitTextOutput closes it and renames it over NAME.TXT (a link
// there is replaced, not followed).
// DiscardTextOutput closes it without looking at the close and removes it:
// NAME.TXT stays as it was before the export, and the room the partial file
// took is free again (for the error report, on a full disk).
//
// Every failure to create, write, close or rename is a fatal error with its
// fixed number; ErrorContext then names the operation and the text file
// ("writing DATA/HVDETAIL.TXT"), and what stands in the way when that says
// more ("creating DATA/HVDETAIL.TXT (a directory)").
#pragma once

#include <string>
#include <string_view>

#include "apps/hvexport/run.h"

namespace hv {

struct TextOutput {
  std::string path;      // NAME.TXT, as the user knows it
  std::string tempPath;  // the temporary file, where the lines go
  bool open = false;     // the temporary file exists and holds this export's lines
};

void OpenTextOutput(Run& run, const std::string& path, TextOutput& out);
void WriteTextOutput(Run& run, const TextOutput& out, std::string_view bytes);
void CommitTextOutput(Run& run, TextOutput& out);
// Safe to call on an output that is not open.
void DiscardTextOutput(Run& run, TextOutput& out) noexcept;

// Raises `number` as a fatal error with ErrorContext "<doing> <path>".
[[noreturn]] void RaiseFileError(Run& run, int number, const std::string& doing,
                                 const std::string& path, int line = __builtin_LINE());

}  // namespace hv
