/*
 * Prints a text in pieces, cutting it at each byte 255 that a markup code follows. The pieces go
 * out in the grid's current colours, and the codes between them change those colours or clear part
 * of the screen. The toggles live in one Toggles per call and only record what is on; the colours
 * themselves stay in the grid. Each toggle routine works out new colours from the roles and the
 * other toggles, and where several apply the later assignment wins.
 */
#include "screen/print_marked.h"

#include "screen/markup.h"
#include "screen/primitives.h"

namespace hv {
namespace {

struct Toggles {
  bool highlight = false, bold = false, blink = false;
  bool emphasis = false, accent = false, accentBack = false;
};

// The colours after a colour toggle is turned off: normal, then the bold
// and blink adjustments.
void NormalAfterOff(RunEnv& run, const Toggles& t) {
  const ColourRoles& k = run.colours;
  SetColours(run.grid, k.normalFg, k.normalBg);
  if (t.bold) SetColours(run.grid, k.boldFg, k.normalBg);
  // Blink comes last and replaces the bold foreground set just above.
  if (t.blink) SetColours(run.grid, k.normalFg + 16, k.normalBg);
}

// Highlight and emphasis share their colours; only the blank differs.
void ToggleHighlight(RunEnv& run, bool& on, const Toggles& t, bool printBlank) {
  // The flag passed as on is itself a member of t, so changing it changes what t shows.
  const ColourRoles& k = run.colours;
  ScreenGrid& g = run.grid;
  if (!on) {
    on = true;
    SetColours(g, k.highlightFg, k.highlightBg);
    if (t.bold) g.fg = k.boldFg;
    if (t.blink) SetColours(g, k.highlightFg + 16, k.highlightBg);
    // This blank is written after the colours change and the closing one before they change back,
    // so both appear in highlight colours.
    if (printBlank) g.Write(" ");
  } else {
    on = false;
    if (printBlank) g.Write(" ");
    NormalAfterOff(run, t);
  }
}

void ToggleBold(RunEnv& run, Toggles& t) {
  const ColourRoles& k = run.colours;
  if (!t.bold) {
    t.bold = true;
    run.grid.fg = k.boldFg;
    // Adding 16 to a foreground makes it blink: normal 7 becomes 23.
    if (t.blink) run.grid.fg = k.boldFg + 16;
  } else {
    t.bold = false;
    run.grid.fg = k.normalFg;
    // Blink and accent are not consulted here, so in {|x|y} the y is printed steady even though
    // blink is still on.
    if (t.highlight) run.grid.fg = k.highlightFg;
  }
}

void ToggleBlink(RunEnv& run, Toggles& t) {
  const ColourRoles& k = run.colours;
  ScreenGrid& g = run.grid;
  if (!t.blink) {
    t.blink = true;
    g.fg = k.normalFg + 16;
    if (t.highlight) SetColours(g, k.highlightFg + 16, k.highlightBg);
    if (t.bold) g.fg = k.boldFg + 16;
  } else {
    t.blink = false;
    g.fg = k.normalFg;
    if (t.highlight) SetColours(g, k.highlightFg, k.highlightBg);
    // Checked after highlight, so bold text keeps its own foreground on the highlight ground.
    if (t.bold) g.fg = k.boldFg;
  }
}

// Accent (coloured text) and accent background (coloured ground).
void ToggleAccent(RunEnv& run, bool& on, const Toggles& t, bool background) {
  const ColourRoles& k = run.colours;
  ScreenGrid& g = run.grid;
  if (!on) {
    on = true;
    const int fg = background ? k.normalFg : k.accentColour;
    const int bg = background ? k.accentColour : k.normalBg;
    SetColours(g, fg, bg);
    if (t.bold) g.fg = k.boldFg;
    // This overrides the bold foreground with the blinking accent or normal one.
    if (t.blink) SetColours(g, fg + 16, bg);
  } else {
    on = false;
    NormalAfterOff(run, t);
  }
}

}  // namespace

void PrintMarked(RunEnv& run, int16_t row, int16_t col, const std::string& text) {
  ScreenGrid& g = run.grid;
  const std::string_view view(text);
  MoveCursor(g, row, col);
  Toggles t;
  size_t start = 0;
  for (;;) {
    // A 255 with no code after it is ordinary text and stays in the piece being collected.
    size_t at = text.find('\xFF', start);
    while (at != std::string::npos && !IsMarkupCode(text, at)) at = text.find('\xFF', at + 1);
    if (at == std::string::npos) {
      if (start < text.size()) g.Write(view.substr(start));
      break;
    }
    if (at > start) g.Write(view.substr(start, at - start));
    switch (static_cast<unsigned char>(text[at + 1])) {
      case 254:
        ToggleHighlight(run, t.highlight, t, true);
        break;
      case 253:
        // Takes the position of the call, not of the cursor, so the next piece starts again at
        // (row, col).
        ClearWorkArea(g, row, col);
        break;
      case 252:
        ClearToLineEnd(g, row, col);
        break;
      case 251:
        ToggleBold(run, t);
        break;
      case 250:
        ToggleBlink(run, t);
        break;
      case 249:
        ToggleHighlight(run, t.emphasis, t, false);
        break;
      case 248:
        ToggleAccent(run, t.accent, t, false);
        break;
      default:
        ToggleAccent(run, t.accentBack, t, true);
        break;  // 247
    }
    // Skips the 255 and its code byte.
    start = at + 2;
  }
}

}  // namespace hv
