// Loading a message into the dialog: reading its lines (and those of the
// messages it chains to) from the message file and preparing each one:
// option lines applied, placeholders filled with the message arguments,
// markup translated, the line cut to WIDTH screen columns.
#pragma once

#include <cstdint>
#include <string>

#include "screen/dialog_state.h"
#include "screen/screen_run.h"

namespace hv {

inline const std::string kMessageNotAvailable = "Sorry, message not available";

// Fills every "EW$(n)" placeholder of the line with argument n: an argument
// shorter than the placeholder is trimmed and padded with blanks to its
// length (and stored back); the argument overwrites the line from the
// placeholder on, the line keeping its length. An index outside 0 to 10,
// or one that cannot be read, fills the placeholder with blanks.
void FillPlaceholders(MessageArgs& args, std::string& line);

// Prepares one line as read from the file and keeps it in the line list.
void PrepareLine(ScreenRun& run, DialogState& d, std::string line, int16_t& messageNumber);

// Reads the message and its chain into d. A message file that cannot be
// used, or a first message not in its index, gives the one line "Sorry,
// message not available"; a chained message that is missing, or one the
// chain has read already, ends the chain quietly.
void LoadMessage(ScreenRun& run, DialogState& d, int16_t& messageNumber);

}  // namespace hv
