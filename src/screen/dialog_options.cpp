/*
 * Turns one option line of a message into dialog settings. ApplyDialogOptions splits the line and
 * passes the pieces in order to ApplyPiece, which reads values through OptionText and OptionNumber
 * and writes the matching DialogState fields. Some options reach past that state: they change the
 * caller's message number, the pending status or sound the speaker while the line is still being
 * parsed.
 */
#include "screen/dialog_options.h"

#include <algorithm>
#include <vector>

#include "environment/text_ops.h"
#include "platform/ascii.h"
#include "screen/markup.h"

namespace hv {
namespace {

constexpr int kMaxPieces = 20;
// Widest text that keeps the frame and its two inner blank columns apart
// from the text when the window starts in column 1.
constexpr int kMaxWidth = 75;
// The last index the line list can have.
constexpr int kMaxDimension = 32767;

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
int16_t To16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

void ReplaceFirst(std::string& s, const std::string& what, const std::string& with) {
  const auto at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), with);
}

void ApplyPiece(ScreenRun& run, DialogState& d, const std::string& piece, int16_t& number) {
  const std::string u = AsciiUpper(piece);
  auto has = [&](const char* keyword) { return u.find(keyword) != std::string::npos; };
  const int32_t v = OptionNumber(OptionText(piece));
  // The tests are independent, not an else chain, so one piece can set several fields.
  if (has("BEGROW")) d.top = To16(v);
  if (has("BEGCOL")) d.left = To16(v);
  if (has("TRACKMODE")) d.trackMode = To16(v);
  if (has("LENGTH")) d.length = To16(v);
  if (has("LINES")) d.forcedLines = To16(v);
  if (has("WIDTH")) d.width = std::clamp<int>(To16(v), 1, kMaxWidth);
  if (has("RETURNMODE")) d.returnMode = To16(v);
  if (has("BEEP")) run.env.os.speaker.Beep();
  if (has("DELAY")) d.delay = v;
  if (has("DIMENSION")) {
    // DIMENSION(50) gives 51 entries, and a negative value gives none. The assign also blanks
    // lines already stored.
    const int lines = std::clamp<int>(To16(v), -1, kMaxDimension) + 1;  // 0 to the last
    d.lines.assign(static_cast<size_t>(lines), std::string());
  }
  if (has("APPEND")) {
    d.chain = true;
    number = To16(v);
  }
  // Status 5 chains to message 205. Clearing the status keeps a later STATUS LINK from firing
  // again for it.
  if (has("STATUS LINK") && run.msg.lastStatus != 0) {
    d.chain = true;
    number = static_cast<int16_t>(200 + run.msg.lastStatus);
    run.msg.lastStatus = 0;
  }
  if (has("RETURNMESSAGE")) {
    std::string text = OptionText(piece);
    d.bottomText = TranslateMarkup(text);
    d.returnMode = 0;
  }
  if (has("EXITKEY")) {
    d.exitKeys = OptionText(piece);
    d.returnMode = 0;
    // RunKeyLoop looks up the upper-cased key, so letters must be listed in capitals. "YN<ESC>"
    // becomes Y, N and character 27.
    ReplaceFirst(d.exitKeys, "<ESC>", "\x1b");
    ReplaceFirst(d.exitKeys, "<ENTER>", "\r");
  }
}

}  // namespace

std::string OptionText(const std::string& piece) {
  const auto open = piece.find('(');
  if (open == std::string::npos) return {};
  const auto close = piece.find(')', open + 1);
  return piece.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

int32_t OptionNumber(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits.push_back(c);
  }
  // Clamping comes before the cast because converting an out-of-range double to an integer is
  // undefined. 2.5 gives 2, 3.5 gives 4.
  const double v = std::clamp(LeadingNumber(digits), -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(RoundHalfEven(v));
}

void ApplyDialogOptions(ScreenRun& run, DialogState& d, const std::string& line,
                        int16_t& messageNumber) {
  // Items are read from index 1, hence the extra slot.
  std::vector<std::string> pieces(kMaxPieces + 1);
  int16_t count = 0;
  SplitItems(line, "", ";", count, pieces);
  for (int i = 1; i <= std::min<int>(count, kMaxPieces); ++i) {
    ApplyPiece(run, d, pieces[static_cast<size_t>(i)], messageNumber);
  }
}

}  // namespace hv
