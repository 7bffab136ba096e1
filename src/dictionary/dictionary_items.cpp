/*
 * Turns the text of a dictionary line into items, 16-bit numbers and fixed-width strings. Results
 * that do not fit raise an error instead of wrapping; only FixedText cuts silently.
 */
#include "dictionary/dictionary_items.h"

#include <cctype>

#include "environment/text_ops.h"
#include "platform/errors.h"
#include "platform/little_endian.h"

namespace hv {

void SplitLineItems(const std::string& line, LineItems& items) {
  items.resize(kMaxLineItems + 1);
  int16_t count = 0;
  SplitItems(line, ":", ";", count, items);
  if (count > kMaxLineItems) RaiseError(err::kSubscriptRange);
}

int16_t NumberItem(const std::string& item) {
  const long long value = RoundHalfEven(LeadingNumber(item));
  if (value < INT16_MIN || value > INT16_MAX) RaiseError(err::kOverflow);
  return static_cast<int16_t>(value);
}

int16_t BitStringItem(const std::string& item) {
  unsigned long value = 0;
  for (char c : item) {
    value = value * 2 + (c == '1' ? 1 : 0);
    // Tested after each digit, so the value cannot grow far past 16 bits. "101" goes 1, 2, 5, and
    // leading zeros cost nothing.
    if (value > 0xFFFF) RaiseError(err::kOverflow);
  }
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

std::string FixedText(const std::string& text, size_t width) {
  std::string fixed = text.substr(0, width);
  fixed.resize(width, ' ');
  return fixed;
}

void PutInt16(std::string& bytes, size_t at, int16_t value) {
  // The string must already hold at + 2 bytes; nothing is grown here.
  WriteLE16(bytes.data() + at, static_cast<uint16_t>(value));
}

int16_t Add16(int16_t a, int b) {
  // Added as int, so 32767 + 1 is seen as 32768 and refused before narrowing.
  const int sum = a + b;
  if (sum < INT16_MIN || sum > INT16_MAX) RaiseError(err::kOverflow);
  return static_cast<int16_t>(sum);
}

}  // namespace hv
