// The post-creation command: a command line from the configuration, run
// after a data file has been created, into which the file's path is
// spliced.
//
// The configured text has the form "before<...>after": the path of the new
// file replaces everything from the first "<" to the first ">". The path
// comes from outside the command text, so it is given to the shell as one
// single-quoted word; nothing in it can change what the shell runs. Output
// is discarded ("> \DEV\NUL" in the suite's own terms).
#pragma once

#include <string>

namespace hv {

// The text as one POSIX shell word: single-quoted, each "'" written '\''.
std::string ShellQuote(const std::string& text);

// The command line for the configured command and the new file's path. A
// command without "<" is run-time error 5; one without ">" takes nothing
// after the path.
std::string PostCreateCommand(const std::string& command, const std::string& path);

}  // namespace hv
