/*
 * Converts code page 437 text to UTF-8 and strips blanks, keeping no state.
 */
#include "output/field_values.h"

#include "platform/cp437.h"

namespace hv::output {

void AppendCp437AsUtf8(std::string_view text, std::string& out) {
  for (char ch : text) {
    // Where char is signed, bytes from 128 up are negative and would pass the test below.
    const auto b = static_cast<uint8_t>(ch);
    if (b < 128) {
      out.push_back(ch);
    } else {
      AppendUtf8(out, b == 255 ? char32_t{0x00A0} : Cp437ToUnicode(b));
    }
  }
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace hv::output
