// The message file's text source, and building the file from it and back.
//
// Source: a line "@@ N" starts message N; the lines up to the next line
// that starts with "@@ " are its lines, at most 80 bytes each, code page 437
// bytes as they are (lines may end in CR LF or LF). Text before the first
// "@@ " line is a preamble for the reader and is not part of any message.
// The built file lists the messages in source order; its lines are padded
// with blanks to 80 characters. Dumping a built file and building the dump
// again gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hv {

struct MessageText {
  int16_t number = 0;
  std::vector<std::string> lines;
};

// Parses a source. On a fault returns false with `error` naming the line
// ("line 12: ...").
bool ParseMessageSource(const std::string& source, std::vector<MessageText>& messages,
                        std::string& error);

// The bytes of the message file for the messages. False (with `error`)
// when they do not fit the file's 16-bit record numbers.
bool BuildMessageFile(const std::vector<MessageText>& messages, std::string& bytes,
                      std::string& error);

// Reads every message of a message file's bytes, in index order (the index
// ends at its end entry, the last entry before an entry whose record number
// is 0 or the end of the index).
bool ReadMessageFile(const std::string& bytes, std::vector<MessageText>& messages,
                     std::string& error);

// The source text of the messages, lines without their trailing blanks.
// False (with `error`) when a line cannot be written as a source line: it
// holds a line break or starts with "@@ ".
bool FormatMessageSource(const std::vector<MessageText>& messages, std::string& source,
                         std::string& error);

}  // namespace hv
