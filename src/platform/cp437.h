// Code page 437, the character set of every text in the program, as
// Unicode: for drawing the grid on a terminal and for writing screen texts
// to logs. Control codes below 32 show as their screen glyphs (a smiley, the
// arrows...), as they do on the text screen; 0 and 255 show as blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hv {

char32_t Cp437ToUnicode(uint8_t c);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// The UTF-8 form of a code page 437 text.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace hv
