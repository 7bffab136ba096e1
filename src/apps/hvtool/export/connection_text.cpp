#include "apps/hvtool/export/connection_text.h"

#include "platform/ascii.h"

namespace hv::tool {
namespace {

constexpr std::string_view kMask = "***";

bool IsSchemeChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A URL's user information ends at the first "@" before the path; its
// password is what follows the first ":" in it.
size_t MaskUrlPasswords(std::string& text, size_t from) {
  const size_t scheme = text.find("://", from);
  if (scheme == std::string::npos) return std::string::npos;
  if (scheme == 0 || !IsSchemeChar(text[scheme - 1])) return scheme + 3;
  const size_t start = scheme + 3;
  const size_t end = text.find_first_of("/?# \t\r\n'\"", start);
  const size_t at = text.rfind('@', end == std::string::npos ? text.size() : end);
  if (at == std::string::npos || at < start) return start;
  const size_t colon = text.find(':', start);
  if (colon == std::string::npos || colon > at) return at + 1;
  text.replace(colon + 1, at - colon - 1, kMask);
  return colon + 1 + kMask.size() + 1;
}

// password=VALUE, blanks around "=" allowed, VALUE bare or in single quotes
// (a backslash escapes the next character).
void MaskKeyValuePasswords(std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = AsciiLower(c);
  std::string out;
  size_t copied = 0;
  for (size_t at = lower.find("password"); at != std::string::npos;
       at = lower.find("password", at + 1)) {
    size_t k = at + 8;
    while (k < text.size() && text[k] == ' ') ++k;
    if (k >= text.size() || text[k] != '=') continue;
    ++k;
    while (k < text.size() && text[k] == ' ') ++k;
    size_t end = k;
    if (end < text.size() && text[end] == '\'') {
      for (++end; end < text.size() && text[end] != '\''; ++end)
        if (text[end] == '\\') ++end;
      end = std::min(end + 1, text.size());
    } else {
      while (end < text.size() && text[end] != ' ' && text[end] != '&' && text[end] != '\n') ++end;
    }
    out.append(text, copied, k - copied);
    out += kMask;
    copied = end;
    at = end > at ? end - 1 : at;
  }
  out.append(text, copied, std::string::npos);
  text = out;
}

}  // namespace

PasswordMaskingBuffer::int_type PasswordMaskingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  line_.push_back(traits_type::to_char_type(c));
  if (line_.back() == '\n' && !Pass(line_.size())) return traits_type::eof();
  return c;
}

bool PasswordMaskingBuffer::Pass(size_t length) {
  if (length == 0) return true;
  const std::string shown = WithoutPasswords(std::string_view(line_).substr(0, length));
  line_.erase(0, length);
  const auto size = static_cast<std::streamsize>(shown.size());
  return target_->sputn(shown.data(), size) == size && target_->pubsync() == 0;
}

std::string WithoutPasswords(std::string_view text) {
  std::string out(text);
  for (size_t at = 0; at != std::string::npos && at < out.size();) at = MaskUrlPasswords(out, at);
  MaskKeyValuePasswords(out);
  return out;
}

}  // namespace hv::tool
