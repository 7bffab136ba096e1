// Markup: the two-character codes (character 255 and a code byte from 254
// down to 247) that switch colours and clear areas inside any text shown on
// the screen, and the single markup characters that authors write instead.
//
// This module only looks at texts; PrintMarked (print_marked.h) acts on the
// codes. A highlight code shows as one blank column, every other code as
// nothing; a 255 not followed by one of the eight code bytes is an ordinary
// character.
#pragma once

#include <cstddef>
#include <string>

namespace hv {

// Replaces every markup character ("[", "]", "{", "}", "|", "~", "`" and
// character 175) by its code. The argument is changed and also returned.
std::string& TranslateMarkup(std::string& text);

// Whether text[i] and text[i + 1] form one of the eight codes.
bool IsMarkupCode(const std::string& text, size_t i);

// The number of screen columns the text takes when printed.
int DisplayColumns(const std::string& text);

// The length of the longest prefix of text that takes at most `columns`
// screen columns; a code is never split.
size_t PrefixForColumns(const std::string& text, int columns);

// The text without its codes, as it reads on a plain-text log.
std::string StripMarkup(const std::string& text);

}  // namespace hv
