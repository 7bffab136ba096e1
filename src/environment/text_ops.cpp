#include "environment/text_ops.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/errors.h"

namespace hv {
namespace {

std::string Strip(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

void SplitItems(const std::string& text, const std::string& startSeparator,
                const std::string& separator, int16_t& count, std::vector<std::string>& items) {
  for (size_t i = 1; i < items.size(); ++i) items[i].clear();
  size_t k = 1;
  size_t p = 0;  // characters before the split start
  if (!startSeparator.empty()) {
    const auto at = text.find(startSeparator);
    // One character is skipped, here and after each separator below, so separators are taken as
    // one character long.
    p = at == std::string::npos ? 0 : at + 1;
  }
  for (;;) {
    const auto sep = separator.empty() ? std::string::npos : text.find(separator, p);
    const std::string piece =
        Strip(text.substr(p, sep == std::string::npos ? std::string::npos : sep - p));
    // Pieces past the end of the list are counted all the same: five pieces and a list of three
    // give count 5 with items 1 and 2 stored.
    if (k < items.size()) items[k] = piece;
    if (sep == std::string::npos) break;
    ++k;
    p = sep + 1;
  }
  count = static_cast<int16_t>(k);
}

std::string TextBetween(const std::string& text, const std::string& open,
                        const std::string& close) {
  const auto p = text.find(open);
  if (p == std::string::npos) return {};
  // Starts after the opening delimiter, so the two may be the same character, as with quotes.
  const auto q = text.find(close, p + 1);
  if (q == std::string::npos) RaiseError(err::kInvalidArgument);
  return text.substr(p + 1, q - p - 1);
}

std::string TrimText(Trim mode, const std::string& text) {
  size_t b = 0, e = text.size();
  switch (mode) {
    case Trim::kTrailing:
      while (e > 0 && text[e - 1] == ' ') --e;
      return text.substr(0, e);
    case Trim::kLeading:
      while (b < e && text[b] == ' ') ++b;
      return text.substr(b);
    case Trim::kBoth:
      return Strip(text);
  }
  return {};
}

std::string PadText(Pad mode, std::string& text, int16_t width) {
  text = Strip(text);
  const size_t w = width < 0 ? 0 : static_cast<size_t>(width);
  if (text.size() >= w) return text.substr(0, w);
  const size_t fill = w - text.size();
  switch (mode) {
    case Pad::kZerosAfter:
      text.append(fill, '0');
      break;
    case Pad::kZerosBefore:
      text.insert(0, fill, '0');
      break;
    case Pad::kBlanksAfter:
      text.append(fill, ' ');
      break;
    case Pad::kBlanksBefore:
      text.insert(0, fill, ' ');
      break;
  }
  return text;
}

std::string NumberText(long long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

long long RoundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  const double rounded = std::nearbyint(value);  // default rounding mode: half to even
  // Beyond 64 bits the conversion would be undefined: the nearest end.
  constexpr double kLimit = 9223372036854775807.0;
  // As a double the limit is 2 to the 63rd, one more than the largest long long, so a value equal
  // to it must be caught too.
  if (rounded >= kLimit) return std::numeric_limits<long long>::max();
  if (rounded <= -kLimit) return std::numeric_limits<long long>::min();
  return static_cast<long long>(rounded);
}

double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string num;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) num.push_back(text[i++]);
  bool digits = false, point = false;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    num.push_back(c);
    ++i;
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    // D exponents are rewritten with e, the form strtod reads: "1D3" becomes "1e3", or 1000.
    std::string exp = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp.push_back(text[j++]);
    const size_t startDigits = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
      exp.push_back(text[j++]);
    // An exponent mark without digits is dropped: "5E" gives 5.
    if (j > startDigits) num += exp;
  }
  return std::strtod(num.c_str(), nullptr);
}

}  // namespace hv
