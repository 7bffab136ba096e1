// The output device: spool file names, opening the device on OutputChannel.
//
// A device name is a printer port (a name ending in ":", such as "LPT1:"),
// a spool file "WinSpool.N##" left in the current directory for a printing
// program outside the system, or a text file path. This machine has no
// printer ports: a port name stands for the path in HV_PRINTER_PATH when it
// is set, else for the null device, and is always opened for appending so
// that nothing printed earlier is lost. The name itself is kept as given.
#pragma once

#include <string>

#include "environment/run_env.h"

namespace hv {

// The environment variable that names what printer ports stand for.
inline constexpr const char* kPrinterPathVariable = "HV_PRINTER_PATH";

// The spool file name for run.device.spoolNumber (below 1 counts as 1):
// run.device.spoolFile when its tenth character is that number, else
// "WinSpool." + the number + the first free two-digit sequence from "00"
// (three digits past 99). Stored in spoolFile and returned.
std::string NextSpoolFileName(RunEnv& run);

// Whether a device name is a printer port: its last non-blank character is ":".
bool IsPrinterPort(const std::string& deviceName);
// What the device name opens on this machine.
std::string DeviceHostPath(RunEnv& run, const std::string& deviceName);

// Closes OutputChannel and opens run.device.deviceName on it: for output when
// mode is "O", otherwise for appending. A name starting "LPT" with ":" as
// fifth character gets line width 255. With sendInit "Y" the driver's
// initialisation codes (DriverCodes 36) are written. The line end
// (DriverCodes 3) becomes CR when the fifth character is ":", else CR LF.
// An open or write failure is raised as a FatalError.
void OpenOutputDevice(RunEnv& run, const std::string& mode, const std::string& sendInit);

// OpenOutputDevice("O", "Y").
void SetupOutputDevice(RunEnv& run);

}  // namespace hv
