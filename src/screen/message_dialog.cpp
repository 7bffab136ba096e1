#include "screen/message_dialog.h"

#include <algorithm>

#include "environment/codes.h"
#include "environment/colour_sets.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "screen/dialog_layout.h"
#include "screen/dialog_lines.h"
#include "screen/dialog_window.h"
#include "screen/key_wait.h"
#include "screen/markup.h"

namespace hv {
namespace {

constexpr double kPeekSeconds = 5;

// Seconds since `start` by the time of day, across midnight too.
double Elapsed(Clock& clock, double start) {
  double now = clock.SecondsOfDay();
  if (now < start) now += 24 * 3600.0;
  return now - start;
}

// Polls in short slices until a key comes (returned) or more than `limit`
// seconds pass (empty text).
std::string KeyWithin(RunEnv& run, double limit) {
  run.os.presenter.Present(run.grid, true);
  const double start = run.os.clock.SecondsOfDay();
  for (;;) {
    std::string k = run.os.keys.ReadKey(kKeySliceMs);
    if (!k.empty()) return k;
    if (Elapsed(run.os.clock, start) > limit) return {};
  }
}

// Without a terminal the message goes to the diagnostic lines (standard
// error): the title, then the lines without markup and trailing blanks.
void WriteToLog(Diagnostics& diagnostics, const DialogState& d) {
  std::string out;
  const std::string title = TrimText(Trim::kBoth, StripMarkup(d.Line(0)));
  if (!title.empty()) out += Cp437ToUtf8(title) + "\n";
  std::string pending;  // blank lines are written only when text follows
  const int last = std::min<int>(d.count, static_cast<int>(d.lines.size()) - 1);
  for (int i = 1; i <= last; ++i) {
    const std::string line = TrimText(Trim::kTrailing, StripMarkup(d.Line(i)));
    if (line.empty()) {
      pending += "\n";
    } else {
      out += pending + Cp437ToUtf8(line) + "\n";
      pending.clear();
    }
  }
  diagnostics.Write(out);
}

// Shows the screen under the window until Space comes again or five
// seconds pass, then puts the window back.
void Peek(RunEnv& run, const DialogState& d, const ScreenBuffer& under) {
  ScreenBuffer window;
  SaveUnderWindow(run.grid, d, window);
  RestoreUnderWindow(run.grid, d, under);
  run.os.presenter.Present(run.grid, true);
  const double start = run.os.clock.SecondsOfDay();
  while (Elapsed(run.os.clock, start) <= kPeekSeconds) {
    if (run.os.keys.ReadKey(kKeySliceMs) == " ") break;
  }
  RestoreUnderWindow(run.grid, d, window);
}

// The key loop; returns when a key or the time-out closes the dialog.
void RunKeyLoop(ScreenRun& run, DialogState& d, const ScreenBuffer& under, std::string& reply) {
  const int l = d.length;
  int first = 1;
  auto atLeastOne = [](int v) { return v < 1 ? 1 : v; };
  for (;;) {
    ShowLines(run.env, d, first);
    MoveCursor(run.env.grid, d.bottom - 1, d.right - 2);
    const std::string k = KeyWithin(run.env, d.delay);
    if (k == key::kPgUp) {
      first = atLeastOne(first - l);
    } else if (k == key::kPgDn) {
      first += l;
      if (first + l > d.count) first = d.count - l + 1;
      first = atLeastOne(first);
    } else if (k == key::kUp) {
      first = atLeastOne(first - 1);
    } else if (k == key::kDown) {
      ++first;
      if (first + l - 1 > d.count) first = d.count - l + 1;
      first = atLeastOne(first);
    } else if (k == key::kEsc) {
      reply = key::kEsc;
      if (d.exitKeys.find(key::kEsc) != std::string::npos) return;
    } else if (k == key::kHome) {
      first = 1;
    } else if (k == key::kEnd) {
      first = atLeastOne(d.count - l + 1);
    } else if (k.empty()) {
      return;  // time-out: reply unchanged
    } else if (k == " ") {
      Peek(run.env, d, under);
    } else if (k == key::kEnter) {
      reply = key::kEnter;
      if (d.exitKeys.find(key::kEnter) != std::string::npos) return;
    } else if (k == key::kF9) {
      if (run.selectOutputDevice) run.selectOutputDevice(run);
    } else if (d.exitKeys.find(AsciiUpper(k)) != std::string::npos || d.returnMode == 3 ||
               d.returnMode == 4) {
      reply = k;
      return;
    } else {
      run.env.os.speaker.Beep();
    }
  }
}

}  // namespace

void ShowMessage(ScreenRun& run, int16_t& messageNumber, std::string& reply, int16_t restoreSet,
                 const std::string& restoreFlag) {
  if (TrimText(Trim::kBoth, run.msg.helpFileName).empty()) return;
  if (run.msg.onShow) run.msg.onShow(messageNumber, run.msg.args);
  SelectColourSet(run.env, 2);
  DialogState d;
  LoadMessage(run, d, messageNumber);
  SetReturnMode(d);

  if (run.env.os.headless) {
    WriteToLog(run.env.os.diagnostics, d);
  } else {
    PlaceWindow(d, run.env.grid.cursorRow, run.env.grid.cursorCol);
    ScreenBuffer under;
    SaveUnderWindow(run.env.grid, d, under);
    DrawWindow(run.env, d);
    RunKeyLoop(run, d, under, reply);
    RestoreUnderWindow(run.env.grid, d, under);
  }

  SelectColourSet(run.env, restoreSet);
  if (restoreFlag == "R") {
    SetColours(run.env.grid, run.env.colours.highlightFg, run.env.colours.highlightBg);
  } else {
    SetColours(run.env.grid, run.env.colours.normalFg, run.env.colours.normalBg);
  }
  for (std::string& a : run.msg.args) a.clear();
  run.env.os.presenter.Present(run.env.grid, false);
}

}  // namespace hv
