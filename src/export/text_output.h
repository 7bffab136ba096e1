// The text file of one export, written under a temporary name in the data
// directory and put in place only when the export ends, so that a failed or
// interrupted export never destroys an earlier complete file.
//
// OpenTextOutput creates NAME.TXT.new beside NAME.TXT on the export's text
// channel (an earlier NAME.TXT.new, left by a run that was killed, is
// replaced), opened as the replacement of NAME.TXT so that the file system
// can prepare the rename while the lines are written (FileSystem::
// OpenReplacement; NAME.TXT's bytes are not touched). CommitTextOutput
// closes it and renames it over NAME.TXT.
// DiscardTextOutput closes it without looking at the close and removes it:
// NAME.TXT stays as it was before the export, and the room the partial file
// took is free again (for the error report, on a full disk).
//
// Every failure to create, write, close or rename is a fatal error with its
// fixed number; ErrorContext then names the operation and the text file
// ("writing DATA/HVDETAIL.TXT").
#pragma once

#include <string>
#include <string_view>

#include "export/run.h"

namespace hv {

struct TextOutput {
  std::string path;      // NAME.TXT, as the user knows it
  std::string tempPath;  // NAME.TXT.new, where the lines go
  bool open = false;     // the temporary file exists and holds this export's lines
};

// The temporary name of a text file.
std::string TemporaryTextPath(const std::string& path);

void OpenTextOutput(Run& run, const std::string& path, TextOutput& out);
void WriteTextOutput(Run& run, const TextOutput& out, std::string_view bytes);
void CommitTextOutput(Run& run, TextOutput& out);
// Safe to call on an output that is not open.
void DiscardTextOutput(Run& run, TextOutput& out) noexcept;

// Raises `number` as a fatal error with ErrorContext "<doing> <path>".
[[noreturn]] void RaiseFileError(Run& run, int number, const std::string& doing,
                                 const std::string& path, int line = __builtin_LINE());

}  // namespace hv
