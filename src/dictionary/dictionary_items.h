// Reading the items of a dictionary line: numbers rounded half to even,
// bit strings, fixed-width texts and the line's split into items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hv {

// Items 1..20 of a line; index 0 is unused.
inline constexpr int kMaxLineItems = 20;
using LineItems = std::vector<std::string>;

// Splits the text after the line's first ":" at every ";" into items.
// More than 20 items is error 9.
void SplitLineItems(const std::string& line, LineItems& items);

// The number at the start of an item, rounded half to even. A value
// outside the signed 16-bit range is error 6.
int16_t NumberItem(const std::string& item);

// "0"/"1" characters read as a binary number, last character bit 0; other
// characters count as "0". Sixteen digits give the bit pattern as it is
// (bit 15 makes it negative); a value beyond 16 bits is error 6.
int16_t BitStringItem(const std::string& item);

// The text cut or blank-padded to width.
std::string FixedText(const std::string& text, size_t width);

// Stores a 16-bit value little-endian at bytes at, at + 1.
void PutInt16(std::string& bytes, size_t at, int16_t value);

// Adds to a 16-bit total; a sum outside the 16-bit range is error 6.
int16_t Add16(int16_t a, int b);

}  // namespace hv
