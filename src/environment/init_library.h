// The library initialisation: the run-wide values set once at start-up,
// after the printer driver and the passthru file were read and before
// anything is shown.
//
// Markup and key codes are constants (environment/codes.h); what is set
// here is the starting output device and its spool printer, the lock bias
// and version suffix from the system options, the first colour set, the
// field fill character and the cursor shape.
#pragma once

#include "environment/run_env.h"

namespace hv {

// The environment variable giving SiteName (empty when unset).
inline constexpr const char* kSiteNameVariable = "HV_SITE_NAME";

// The device comes from run.device.deviceName as handed over, else from
// VOKDEVICE, else from the default device list (passthru parameter -11:
// "device;driver"), else "LPT1:". A WinSpool name as device takes its
// printer name from the list of that spool printer (parameter -10 - n).
// The default list's driver, when it names an existing file other than
// PCODE, is loaded; one that cannot be read (with a beep) leaves the driver
// of the start-up in force, codes and name alike.
// Failures (a passthru parameter outside the list, a device that cannot be
// opened) are raised as FatalError.
void InitLibrary(RunEnv& run);

}  // namespace hv
