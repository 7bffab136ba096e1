/*
 * Decides whether a text can be a number written by a given picture, in one pass over its
 * characters. The sign is taken off first; what remains must be digits, points and literals of the
 * picture, with at least one digit. The caller gets the sign and the reason, not the value.
 */
#include "apps/hvtool/data/number_check.h"

#include <algorithm>

namespace hv::tool {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool CheckNumberText(std::string_view text, std::string_view picture, bool& negative,
                     std::string& why) {
  negative = false;
  const std::string_view pic = Trimmed(picture);
  auto inPicture = [&](char c) { return pic.find(c) != std::string_view::npos; };
  std::string_view t = Trimmed(text);
  if (t.empty()) return true;  // no value: 0
  if (t.front() == '(') {
    if (!inPicture('(') || t.back() != ')') {
      why = "the parentheses are not a sign the picture \"" + std::string(pic) + "\" writes";
      return false;
    }
    negative = true;
    // A lone "(" has failed the test above, as its last character is not ")", so there are at
    // least two characters to cut.
    t = Trimmed(t.substr(1, t.size() - 2));
  } else if (t.front() == '-') {
    negative = true;
    t.remove_prefix(1);
  }
  bool digits = false;
  int points = 0;
  for (const char c : t) {
    if (IsDigit(c)) {
      digits = true;
      continue;
    }
    if (c == '.') {
      ++points;
      // A second point only where the picture writes one as a literal.
      if (points > 1 && std::count(pic.begin(), pic.end(), '.') < points) {
        why = "it has two decimal points";
        return false;
      }
      continue;
    }
    // "#" stands for a digit in a picture and is no literal, so it is refused even when the
    // picture has it. The dashes of 2024-03-15 pass by 0000-00-00, while the one in 5- has no
    // match in #,##0.00.
    if (c == ' ' || !inPicture(c) || c == '(' || c == ')' || c == '0' || c == '#') {
      why = c == '-' ? std::string("its \"-\" is not where a sign goes")
                     : "\"" + std::string(1, c) + "\" is not part of a number the picture \"" +
                           std::string(pic) + "\" writes";
      return false;
    }
  }
  if (!digits) {
    why = "it holds no digits";
    return false;
  }
  return true;
}

}  // namespace hv::tool
