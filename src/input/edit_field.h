// The one-line field input editor.
//
// EditField edits a text in a field of fixed width at a screen position: it
// filters typed characters by the field type (field_types.h), inserts or
// overtypes, offers help keys, and ends on a navigation key with an exit
// code the caller uses to move between fields. The result is justified or
// formatted by the type and returned cut or blank-padded to the width.
// Keys are read through WaitKey, so F9 opens the output device selection
// in the middle of an edit.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen_run.h"

namespace hv {

// Why an edit ended (exitCode).
namespace edit_exit {
inline constexpr int16_t kDone = 0;  // Enter, Esc, F10, Tab, Shift-Tab, an exit-table key
inline constexpr int16_t kUp = 1;
inline constexpr int16_t kDown = 2;
inline constexpr int16_t kLeftOut = 3;   // Left on the first position
inline constexpr int16_t kRightOut = 4;  // Right past the limit of the cursor mode
inline constexpr int16_t kPgUp = 7;
inline constexpr int16_t kPgDn = 8;
inline constexpr int16_t kCtrlDel = 110;
inline constexpr int16_t kCtrlEnter = 111;
inline constexpr int16_t kCtrlIns = 112;
inline constexpr int16_t kCtrlHome = 113;
inline constexpr int16_t kCtrlEnd = 114;
}  // namespace edit_exit

// The external help program that F2 runs, found on the search path.
inline constexpr const char* kExternalHelpProgram = "DOCVIEW";

// An entry of an exit-key table: two characters 255, the key (one or two
// characters), blanks to seven characters.
std::string ExitKeyEntry(const std::string& key);

// Edits `text` in a field of `width` columns at (row, column).
//
//  text          starting text (trailing blanks dropped)
//  fieldType     type letter (field_types.h)
//  formatFlags   blanks are appended; character 4 "3" or "4": a numeric
//                result of zero shows as blanks
//  cursorFlags   blanks are appended; character 6, as a number, is the
//                cursor mode when cursorMode is 0
//  picture       number picture of the numeric types; trailing blanks are
//                removed from it; blank means no formatting
//  exitKeyTable  further keys that end the edit (ExitKeyEntry entries)
//  position      cursor position in the field, 1 = first column
//  inserting     false overtype, true insert
//  cursorMode    0: the cursor stays within the text, position is 0 and
//                inserting false after the edit; 1: the cursor moves over the
//                whole width and both survive for the next call
//  helpMessage   the message F1 shows
//  exitCode      why the edit ended (edit_exit)
//  exitKey       the key that ended it for F10, Tab, Shift-Tab and the exit
//                table; otherwise left as the caller had it
//  escaped       "Y" when Esc ended the edit, else empty
//  spare         always emptied
//  tabbed        "Y" for Tab, Shift-Tab and the exit table, else empty
//  beepFlags     made exactly 10 characters; character 1 "1": beep whenever
//                the position equals the text's length after a key
//
// Keys: Backspace, Del, Ctrl-C (delete to the end), Home, End, Ins, Left,
// Right, Ctrl-R and Alt-Backspace (back to the starting text), F1 (help),
// Ctrl-K (message 120), Ctrl-V (program information), F2 (the external
// help program; the screen waits until it ends, a missing program is
// passed over). The cursor shape comes from DriverCodes 28, a block in
// insert mode. With OptionLevel below 2 the keys typed ahead are dropped
// first. The cursor is left hidden.
std::string EditField(ScreenRun& run, const std::string& text, const std::string& fieldType,
                      std::string& formatFlags, std::string& cursorFlags, std::string& picture,
                      const std::string& exitKeyTable, int16_t width, int16_t& position,
                      int16_t row, int16_t column, bool& inserting, int16_t& cursorMode,
                      int16_t helpMessage, int16_t& exitCode, std::string& exitKey,
                      std::string& escaped, std::string& spare, std::string& tabbed,
                      std::string& beepFlags);

}  // namespace hv
