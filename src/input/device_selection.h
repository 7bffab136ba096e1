// The output device selection, opened by F9 in any key wait.
//
// It lists the output devices configured for the run (passthru parameters
// -11 to -19, each "device;driver;description"), takes the user's choice,
// asks for a path when the device is a text file, loads the device's
// printer driver and makes the device current: DeviceName, its 50-character
// copy, and the device opened on OutputChannel with the driver's
// initialisation codes.
//
// Kinds of device, by the first field (tested in this order):
//   contains "ENVIRON" (any case)  the device VOKDEVICE names; refused while
//                                  VOKDEVICE is empty
//   contains "ASCII" (any case)    a text file: the user enters its path,
//                                  starting from the text in parentheses
//   contains "("                   a spool printer named in the parentheses
//   contains a blank               a spool printer of that name
//   anything else                  the device or file name itself
// A spool printer's device is a spool file "WinSpool.kNN", k being the
// number typed in the list.
#pragma once

#include "screen/screen_run.h"

namespace hv {

inline constexpr int16_t kDeviceListMessage = 128;
inline constexpr int16_t kDevicePathHelpMessage = 129;
// The frame text of the path entry, code page 437.
inline const std::string kDevicePathTitle = "\xB5 Enter Output Path/Filename \xC6";

// Lets the user choose the output device (see above). Nothing is shown when
// no device is configured. A refused choice shows the list again: a key
// that is not a listed number (with a beep), VOKDEVICE empty, Esc in the
// path entry, a path with a blank (with a beep) or one that cannot be
// created, a driver that cannot be read (the driver load beeps), a device
// that cannot be opened (with a beep). Until a choice succeeds the device,
// the driver and the spool printer state are those of before. A list that
// times out (closed without a key) beeps and is shown again too. Esc at the
// list ends the selection, and so does a list closed without a key in a run
// without a keyboard (whose dialogs all close at once) or without a message
// file to show it. At the end the colour set, the cursor and the highlight
// of the shared colour flag "R" are put back. F9 inside the selection does
// nothing.
void SelectOutputDevice(ScreenRun& run);

// Makes F9 in every key wait of the run open SelectOutputDevice.
void InstallDeviceSelection(ScreenRun& run);

}  // namespace hv
