/*
 * Splices a new file's path, quoted for the shell, into a configured command line.
 */
#include "dictionary/post_create.h"

#include "platform/errors.h"

namespace hv {

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quoted word, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

std::string PostCreateCommand(const std::string& command, const std::string& path) {
  const auto open = command.find('<');
  if (open == std::string::npos) RaiseError(err::kInvalidArgument);
  const auto close = command.find('>');
  const std::string after = close == std::string::npos ? std::string() : command.substr(close + 1);
  // "load <f> -q" with path /a b gives: load '/a b' -q > /dev/null
  return command.substr(0, open) + ShellQuote(path) + after + " > /dev/null";
}

}  // namespace hv
