/*
 * Formats and draws a one-line progress display that overwrites itself. Show asks ProgressText for
 * a line fitted to the terminal's present width and writes it between a carriage return and an
 * erase-to-end code; Clear removes it. The visible_ flag links the two: it lets the first drawing
 * through at once and makes a second Clear, such as the destructor's, write nothing.
 */
#include "apps/hvtool/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace hv::tool {
namespace {

// A comma goes in wherever the digits still to come are a multiple of three: 1234567 has seven, so
// commas fall before the second and fifth, giving 1,234,567.
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return n < 0 ? "-" + out : out;
}

// Rounds to whole seconds before splitting, so 59.6 becomes 1:00 and not 0:60; 3725 gives 1:02:05.
std::string Clock(double seconds) {
  const auto s = static_cast<int64_t>(std::llround(seconds));
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
  }
  return text;
}

// The width of the terminal on standard error.
int TerminalWidth() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

std::string ProgressText(const std::string& label, int64_t done, int64_t total, double seconds,
                         int width) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::string tail = " " + Grouped(done);
  if (total > 0) tail += " of " + Grouped(total);
  tail += " records";
  if (rate > 0) tail += ", " + Grouped(static_cast<int64_t>(rate)) + "/s";
  // Once done has passed total the time left would be negative, so it is left out.
  if (total > 0 && rate > 0 && done <= total)
    tail += ", " + Clock(static_cast<double>(total - done) / rate) + " left";
  std::string text = label;
  if (total > 0) {
    // The bar gets what label and tail leave over, less the free last column and three characters
    // for " [" and "]". With width 80, a label of 5 and a tail of 44, room is 27; 1,234 of 10,000
    // then fills 3 cells.
    const int room = width - 1 - static_cast<int>(label.size() + tail.size()) - 3;
    const int cells = std::clamp(room, 0, 40);
    if (cells >= 5) {
      const double part =
          std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
      const int full = static_cast<int>(part * cells);
      text += " [" + std::string(static_cast<size_t>(full), '=') +
              std::string(static_cast<size_t>(cells - full), ' ') + "]";
    }
  }
  text += tail;
  // Staying below the full width keeps the cursor on this line; after a wrap, "\r" could no longer
  // return to its start.
  if (static_cast<int>(text.size()) > width - 1)
    text.resize(static_cast<size_t>(std::max(width - 1, 0)));
  return text;
}

ProgressBar::ProgressBar(bool enabled, std::string label, Diagnostics& out)
    : enabled_(enabled),
      label_(std::move(label)),
      out_(out),
      start_(std::chrono::steady_clock::now()) {}

void ProgressBar::Show(int64_t done, int64_t total) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (visible_ && now - shown_ < std::chrono::milliseconds(200)) return;
  shown_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  out_.Write("\r" + ProgressText(label_, done, total, seconds, TerminalWidth()) + "\x1b[K");
  visible_ = true;
}

void ProgressBar::Clear() {
  if (!visible_) return;
  out_.Write("\r\x1b[K");
  visible_ = false;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace hv::tool
