/*
 * Splits the lines of an input channel into text, number and byte-sequence items, one per call. A
 * read first has SkipToItem load a line and place pos_ on the item, then takes its characters, and
 * finally has EndItem consume the separator. haveLine_ tells whether line_ still has something to
 * give, and atEnd_, once set, stays set.
 */
#include "environment/item_reader.h"

#include "platform/errors.h"

namespace hv {
namespace {

constexpr char kEndOfFileMark = 26;

}  // namespace

// When acrossLines is false, true may also mean that pos_ is at the line end: the item exists but
// is empty.
bool ItemReader::SkipToItem(bool acrossLines) {
  for (;;) {
    if (atEnd_) return false;
    if (!haveLine_) {
      if (!channels_.ReadLine(channel_, line_)) {
        atEnd_ = true;
        return false;
      }
      const auto mark = line_.find(kEndOfFileMark);
      if (mark != std::string::npos) {
        line_.resize(mark);
        // Only blanks before the mark means there is no further item; otherwise the text before it
        // is still served.
        if (line_.find_first_not_of(' ') == std::string::npos) {
          atEnd_ = true;
          return false;
        }
        // The rest of this line is read; nothing after it.
        channels_.Close(channel_);
      }
      haveLine_ = true;
      pos_ = 0;
    }
    while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
    if (pos_ < line_.size() || !acrossLines) return true;
    haveLine_ = false;
  }
}

// A comma that ends a line keeps the line loaded, so ReadText returns one more, empty item there,
// while ReadNumber goes on to the next line.
void ItemReader::EndItem() {
  while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  if (pos_ < line_.size() && line_[pos_] == ',') {
    ++pos_;
  } else if (pos_ >= line_.size()) {
    haveLine_ = false;  // the line end separates this item from the next
  }
}

// Consumes no number, but passes over empty lines that ReadText would have returned as empty text.
bool ItemReader::HasMore() { return SkipToItem(true); }

std::string ItemReader::ReadText() {
  if (!SkipToItem(false)) RaiseError(err::kInputPastEnd);
  std::string text;
  if (pos_ < line_.size() && line_[pos_] == '"') {
    const auto close = line_.find('"', pos_ + 1);
    const size_t end = close == std::string::npos ? line_.size() : close;
    text = line_.substr(pos_ + 1, end - pos_ - 1);
    // Without a closing quote the text runs to the line end, and pos_ must not go beyond it.
    pos_ = end == line_.size() ? end : end + 1;
    while (pos_ < line_.size() && line_[pos_] != ',') ++pos_;
  } else {
    const auto comma = line_.find(',', pos_);
    const size_t end = comma == std::string::npos ? line_.size() : comma;
    text = line_.substr(pos_, end - pos_);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    pos_ = end;
  }
  EndItem();
  return text;
}

int16_t ItemReader::ReadNumber() {
  if (!SkipToItem(true)) RaiseError(err::kInputPastEnd);
  size_t end = pos_;
  while (end < line_.size() && line_[end] != ',' && line_[end] != ' ') ++end;
  const std::string item = line_.substr(pos_, end - pos_);
  pos_ = end;
  EndItem();
  size_t i = 0;
  const bool negative = !item.empty() && item[0] == '-';
  if (!item.empty() && (item[0] == '-' || item[0] == '+')) i = 1;
  if (i == item.size()) RaiseError(err::kTypeMismatch);
  long value = 0;
  for (; i < item.size(); ++i) {
    const char c = item[i];
    if (c < '0' || c > '9') RaiseError(err::kTypeMismatch);
    value = value * 10 + (c - '0');
    // Checking after each digit keeps value small however long the item is. 32768 is let through
    // here because -32768 is valid; the check after the sign refuses it as a positive number.
    if (value > 32768) RaiseError(err::kOverflow);
  }
  if (negative) value = -value;
  if (value > 32767) RaiseError(err::kOverflow);
  return static_cast<int16_t>(value);
}

// The text 2 255 1 gives the two bytes FF 01; a count of 0 gives an empty string.
std::string ItemReader::ReadBytes() {
  const int16_t count = ReadNumber();
  if (count < 0) RaiseError(err::kInvalidArgument);
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    const int16_t code = ReadNumber();
    if (code < 0 || code > 255) RaiseError(err::kInvalidArgument);
    bytes.push_back(static_cast<char>(code));
  }
  return bytes;
}

}  // namespace hv
