/*
 * Translates author markup into codes and measures text that contains them. Measuring walks the
 * text in elements, either a two-character code or one plain character, and ElementColumns sizes
 * them for both DisplayColumns and PrefixForColumns, so filling and cutting agree.
 */
#include "screen/markup.h"

#include "environment/codes.h"

namespace hv {
namespace {

constexpr unsigned char kCodeLead = 255;
constexpr unsigned char kHighlight = 254;

// Columns of the element starting at text[i]; `length` receives its size.
int ElementColumns(const std::string& text, size_t i, size_t& length) {
  if (IsMarkupCode(text, i)) {
    length = 2;
    return static_cast<unsigned char>(text[i + 1]) == kHighlight ? 1 : 0;
  }
  length = 1;
  return 1;
}

}  // namespace

std::string& TranslateMarkup(std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    const auto k = markup::kChars.find(c);
    if (k == std::string::npos) {
      out.push_back(c);
    } else {
      // The position in kChars selects the pair in kCodes, so both tables must keep the same
      // order: index 2 takes characters 4 and 5.
      out.append(markup::kCodes, 2 * k, 2);
    }
  }
  text = std::move(out);
  return text;
}

bool IsMarkupCode(const std::string& text, size_t i) {
  // The length test comes first so that a 255 at the end is never paired. The casts matter where
  // char is signed and 255 would read as -1.
  if (i + 1 >= text.size() || static_cast<unsigned char>(text[i]) != kCodeLead) return false;
  const auto code = static_cast<unsigned char>(text[i + 1]);
  return code >= 247 && code <= 254;
}

int DisplayColumns(const std::string& text) {
  int columns = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) columns += ElementColumns(text, i, n);
  return columns;
}

size_t PrefixForColumns(const std::string& text, int columns) {
  int used = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = 0;
    const int w = ElementColumns(text, i, n);
    // Codes without width still pass when the columns are used up, so a closing colour switch
    // stays with its text.
    if (used + w > columns) break;
    used += w;
    i += n;
  }
  return i;
}

std::string StripMarkup(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsMarkupCode(text, i)) {
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace hv
