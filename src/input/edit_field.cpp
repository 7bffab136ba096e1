#include "input/edit_field.h"

#include "environment/codes.h"
#include "environment/text_ops.h"
#include "input/field_types.h"
#include "screen/key_wait.h"
#include "screen/message_dialog.h"
#include "screen/primitives.h"
#include "screen/program_info.h"

namespace hv {
namespace {

constexpr int16_t kKeysHelpMessage = 120;
// The suite's shared colour flag, which this program never sets: the help
// dialogs hand back the shared set in its normal colours.
constexpr const char* kSharedColourFlag = "";

// One call's working state, with the caller's variables it changes.
struct Edit {
  ScreenRun& run;
  const std::string& fieldType;
  int16_t width;
  int16_t row;
  int16_t column;
  int16_t& position;
  bool& inserting;
  int16_t& cursorMode;
  // 0 while the edit runs. A positive value ends it and goes to the caller, and -1 ends it and is
  // turned into 0 after the loop.
  int16_t& exitCode;
  std::string& exitKey;
  std::string& escaped;
  std::string& tabbed;
  int16_t notedMode = 0;  // the cursor mode as passed, for the insert test
  std::string start{};    // starting text without trailing blanks
  std::string text{};     // the edited text
  std::string fill{};     // width copies of FieldFillChar
  // EditField replaces both values before the cursor is first shaped.
  int overtypeStart = 6;  // cursor shape outside insert mode
  int overtypeEnd = 7;

  int Length() const { return static_cast<int>(text.size()); }
  bool Inserting() const { return inserting; }
};

std::string StartingText(const Edit& e) {
  std::string t = e.start;
  // Numeric text is edited without its separators: "  1,234" becomes "1234".
  if (IsNumericFieldType(e.fieldType)) {
    t = TrimText(Trim::kLeading, t);
    std::erase(t, ',');
  }
  return t;
}

void ShapeCursor(Edit& e) {
  e.run.env.grid.cursorStart = e.Inserting() ? 0 : e.overtypeStart;
  e.run.env.grid.cursorEnd = e.overtypeEnd;
}

void PrintField(Edit& e, const std::string& shown) {
  MoveCursor(e.run.env.grid, e.row, e.column);
  e.run.env.grid.Write((shown + e.fill).substr(0, static_cast<size_t>(e.width)));
}

void SetExit(Edit& e, int16_t code) { e.exitCode = code; }

// Ends the edit with exit code 0, naming the key (F10, Tab, the exit table).
void EndWithKey(Edit& e, const std::string& k) {
  e.exitKey = k;
  e.exitCode = -1;
}

void RunExternalHelp(ScreenRun& run) {
  run.env.os.presenter.Suspend();
  run.env.os.shell.RunProgram(kExternalHelpProgram, {});
  run.env.os.presenter.Resume();
}

void ShowSharedMessage(ScreenRun& run, int16_t number) {
  std::string reply;
  ShowMessage(run, number, reply, run.env.values.sharedColourSet, kSharedColourFlag);
}

// The keys that change the text: Backspace, Ctrl-C, Del, Ctrl-R and
// Alt-Backspace. False for any other key.
bool EditText(Edit& e, const std::string& k) {
  const int pos = e.position;
  std::string& t = e.text;
  if (k == key::kBackspace) {
    if (pos > 1) {
      if (pos - 2 < e.Length()) t.erase(static_cast<size_t>(pos - 2), 1);
      --e.position;
    }
  } else if (k == key::kCtrlC) {
    if (pos - 1 < e.Length()) t.resize(static_cast<size_t>(pos - 1));
  } else if (k == key::kDel) {
    if (pos - 1 < e.Length()) t.erase(static_cast<size_t>(pos - 1), 1);
  } else if (k == key::kCtrlR || k == key::kAltBackspace) {
    t = TrimText(IsNumericFieldType(e.fieldType) ? Trim::kLeading : Trim::kTrailing, e.start);
  } else {
    return false;
  }
  return true;
}

// The keys that move the cursor or end the edit in the field: End, Home,
// Ins, Left, Right, Enter, Esc, F10, Tab and Shift-Tab. False for any other
// key.
bool MoveInField(Edit& e, const std::string& k) {
  if (k == key::kEnd) {
    e.position = static_cast<int16_t>(e.Length() + 1);
    e.inserting = false;
    ShapeCursor(e);
  } else if (k == key::kEnter) {
    e.position = 1;
    e.exitCode = -1;
  } else if (k == key::kEsc) {
    e.position = 1;
    e.escaped = "Y";
  } else if (k == key::kF10) {
    EndWithKey(e, k);
  } else if (k == key::kHome) {
    e.position = 1;
  } else if (k == key::kIns) {
    e.inserting = !e.inserting;
    ShapeCursor(e);
  } else if (k == key::kLeft) {
    if (--e.position == 0) SetExit(e, edit_exit::kLeftOut);
  } else if (k == key::kRight) {
    const int limit = e.cursorMode == 0 ? e.Length() + 1 : e.width;
    if (++e.position > limit) {
      e.position = 0;
      SetExit(e, edit_exit::kRightOut);
    }
  } else if (k == key::kTab || k == key::kShiftTab) {
    EndWithKey(e, k);
    e.position = 1;
    e.tabbed = "Y";
  } else {
    return false;
  }
  return true;
}

// The help keys: Ctrl-V, F1, F2 and Ctrl-K. False for any other key.
bool ShowHelp(Edit& e, const std::string& k, int16_t helpMessage) {
  if (k == key::kCtrlV) {
    ShowProgramInfo(e.run, e.run.env.values.programPath, e.run.env.values.sharedColourSet,
                    kSharedColourFlag);
  } else if (k == key::kF1) {
    e.run.env.grid.cursorVisible = false;
    ShowSharedMessage(e.run, helpMessage);
    e.run.env.grid.cursorVisible = true;
  } else if (k == key::kF2) {
    RunExternalHelp(e.run);
  } else if (k == key::kCtrlK) {
    ShowSharedMessage(e.run, kKeysHelpMessage);
  } else {
    return false;
  }
  return true;
}

// The keys that end the edit with an exit code of their own, for the caller
// to move to another field. False for any other key.
bool LeaveField(Edit& e, const std::string& k) {
  struct Exit {
    const std::string& key;
    int16_t code;
  };
  const Exit exits[] = {
      {key::kDown, edit_exit::kDown},       {key::kUp, edit_exit::kUp},
      {key::kPgDn, edit_exit::kPgDn},       {key::kPgUp, edit_exit::kPgUp},
      {key::kCtrlDel, edit_exit::kCtrlDel}, {key::kLineFeed, edit_exit::kCtrlEnter},
      {key::kCtrlIns, edit_exit::kCtrlIns}, {key::kCtrlHome, edit_exit::kCtrlHome},
      {key::kCtrlEnd, edit_exit::kCtrlEnd},
  };
  for (const Exit& exit : exits) {
    if (k == exit.key) {
      SetExit(e, exit.code);
      return true;
    }
  }
  return false;
}

// Acts on one key; returns the typed character, or "" when the key has an
// action of its own.
std::string ActOnKey(Edit& e, const std::string& k, int16_t helpMessage) {
  if (EditText(e, k) || MoveInField(e, k) || ShowHelp(e, k, helpMessage) || LeaveField(e, k) ||
      k.empty())
    return "";
  return k.substr(k.size() - 1);
}

// Enters a typed character that the type accepted at the cursor.
void EnterChar(Edit& e, char c) {
  const int pos = e.position;
  std::string& t = e.text;
  if (pos > e.width) {
    e.run.env.os.speaker.Beep();
  } else if (e.Inserting()) {
    if (e.notedMode == 1 || e.Length() < e.width) {
      // Blanks fill the gap up to the cursor, so the character lands there.
      if (e.Length() < pos - 1) t.resize(static_cast<size_t>(pos - 1), ' ');
      t.insert(static_cast<size_t>(pos - 1), 1, c);
      ++e.position;
    } else {
      e.run.env.os.speaker.Beep();
    }
  } else {
    if (e.Length() < pos) t.resize(static_cast<size_t>(pos), ' ');
    t[static_cast<size_t>(pos - 1)] = c;
    ++e.position;
  }
}

}  // namespace

std::string ExitKeyEntry(const std::string& key) {
  // The two leading bytes mark where an entry starts, so a search for a whole entry in the joined
  // table does not match the tail of another.
  std::string entry = "\xFF\xFF" + key;
  if (entry.size() < 7) entry.resize(7, ' ');
  return entry;
}

namespace {

// The cursor mode from the cursor flags when the caller gave none, and the
// starting position within the limits of the mode.
void StartPosition(Edit& e, const std::string& cursorFlags) {
  if (e.cursorMode == 0) {
    const char mode = cursorFlags[5];
    e.cursorMode = static_cast<int16_t>(mode >= '0' && mode <= '9' ? mode - '0' : 0);
  }
  const int startLength = static_cast<int>(e.start.size());
  int16_t& position = e.position;
  if (position == 0) position = 1;
  if (position < 0 || position > e.width) position = static_cast<int16_t>(startLength + 1);
  if (e.cursorMode == 0 && position > startLength + 1)
    position = static_cast<int16_t>(startLength + 1);
}

// The cursor shape outside insert mode, from the driver's code 28.
void TakeCursorShape(Edit& e) {
  const std::string& shape = e.run.env.driver.codes[28];
  e.overtypeStart =
      shape.size() >= 2 ? static_cast<unsigned char>(shape[0]) : e.run.env.grid.cursorStart;
  e.overtypeEnd =
      shape.size() >= 2 ? static_cast<unsigned char>(shape[1]) : e.run.env.grid.cursorEnd;
  ShapeCursor(e);
}

// Reads and acts on keys until one ends the edit.
void ReadKeys(Edit& e, const std::string& exitKeyTable, int16_t helpMessage,
              const std::string& beepFlags) {
  while (e.exitCode == 0 && e.escaped != "Y") {
    PrintField(e, e.text);
    MoveCursor(e.run.env.grid, e.row, e.column + e.position - 1);

    const std::string k = WaitKey(e.run);
    std::string typed = ActOnKey(e, k, helpMessage);

    if (!exitKeyTable.empty() && exitKeyTable.find(ExitKeyEntry(k)) != std::string::npos) {
      e.exitKey = k;
      typed.clear();
      e.tabbed = "Y";
      e.exitCode = -1;
    }

    if (!typed.empty()) {
      char c = typed[0];
      if (FilterTypedChar(e.fieldType, c)) EnterChar(e, c);
    }

    if (beepFlags[0] == '1' && e.position == e.Length()) e.run.env.os.speaker.Beep();
  }
}

// The text justified or formatted by its type, shown without the cursor,
// and returned cut or blank-padded to the width.
std::string FinishEdit(Edit& e, const std::string& picture, const std::string& formatFlags) {
  if (e.exitCode < 0) e.exitCode = 0;
  const bool blankZero =
      e.run.env.values.sharedBlankZero || formatFlags[3] == '3' || formatFlags[3] == '4';
  FinishFieldText(e.run, e.fieldType, picture, blankZero, e.width, e.text);

  e.run.env.grid.cursorVisible = false;
  PrintField(e, TrimText(Trim::kTrailing, e.text));

  if (e.cursorMode == 0) {
    e.position = 0;
    e.inserting = false;
  }
  std::string result = e.text;
  result.resize(static_cast<size_t>(e.width), ' ');
  return result;
}

}  // namespace

std::string EditField(ScreenRun& run, const std::string& text, const std::string& fieldType,
                      std::string& formatFlags, std::string& cursorFlags, std::string& picture,
                      const std::string& exitKeyTable, int16_t width, int16_t& position,
                      int16_t row, int16_t column, bool& inserting, int16_t& cursorMode,
                      int16_t helpMessage, int16_t& exitCode, std::string& exitKey,
                      std::string& escaped, std::string& spare, std::string& tabbed,
                      std::string& beepFlags) {
  if (width < 0) width = 0;
  Edit e{run,       fieldType,  width,    row,     column,  position,
         inserting, cursorMode, exitCode, exitKey, escaped, tabbed};
  e.fill.assign(static_cast<size_t>(width), run.env.values.fieldFillChar);
  exitCode = 0;
  escaped.clear();
  spare.clear();
  tabbed.clear();
  e.notedMode = cursorMode;

  picture = TrimText(Trim::kTrailing, picture);
  beepFlags.resize(10, ' ');
  formatFlags += std::string(10, ' ');
  cursorFlags += std::string(10, ' ');

  e.start = TrimText(Trim::kTrailing, text);
  e.text = StartingText(e);
  StartPosition(e, cursorFlags);
  TakeCursorShape(e);

  if (run.env.pass.optionLevel < 2) run.env.os.keys.Flush();
  ReadKeys(e, exitKeyTable, helpMessage, beepFlags);
  return FinishEdit(e, picture, formatFlags);
}

}  // namespace hv
