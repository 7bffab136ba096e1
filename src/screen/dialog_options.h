// The option language of message texts.
//
// An option line contains "<<"; it is split at ";" into at most 20 pieces,
// and every keyword found in a piece (case-insensitive, anywhere in it)
// takes the piece's value: the text between its first "(" and the next ")"
// (to the piece's end when no ")" follows), read as a number with blanks
// ignored and rounded half to even. Pieces act left to right, so a later
// one overrides an earlier one. Values outside a setting's range are held
// at the nearest value the setting can take.
#pragma once

#include <cstdint>
#include <string>

#include "screen/dialog_state.h"
#include "screen/screen_run.h"

namespace hv {

// The text of a piece between its first "(" and the next ")".
std::string OptionText(const std::string& piece);

// The number of a text as options and placeholders read it, rounded and
// held within 32 bits.
int32_t OptionNumber(const std::string& text);

// Applies the options of one line. Chain options set messageNumber (and
// "STATUS LINK" consumes run.msg.lastStatus); "BEEP" sounds at once.
void ApplyDialogOptions(ScreenRun& run, DialogState& d, const std::string& line,
                        int16_t& messageNumber);

}  // namespace hv
