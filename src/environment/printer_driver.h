// The printer driver file and the colour configuration.
//
// A driver file holds, in the item syntax of item_reader.h: a description
// (not kept), DriverCodes 0 to 27 as byte sequences, the 21 DriverSettings,
// then as many of DriverCodes 28 to 53 as the file gives (an entry there
// that is the single byte 0 is stored empty). DriverCodes 2, 4 and 5 are the
// colour sets 1 to 3; COLORS.DAT in the current directory, when it holds
// all three sets, replaces them; a monochrome display forces them to the
// monochrome set.
#pragma once

#include <cstdint>
#include <string>

#include "environment/run_env.h"

namespace hv {

inline constexpr const char* kDefaultDriverName = "PCODE";
inline constexpr const char* kColourFileName = "COLORS.DAT";
// Normal white on black, highlight black on white, accent black, bold white.
inline const std::string kMonochromeSet{7, 0, 0, 7, 0, 15};

// Loads the driver at start-up. run.driver.driverName, when empty, comes
// from VOKDRIVER, else is "PCODE". Codes and settings start empty and zero.
// After the driver: COLORS.DAT, the monochrome set, and the first pairs
// 254,254 and 255,255 removed from DriverCodes 32. Any failure with the
// driver file clears the screen, shows "PCODE file missing." and ends the
// program at once (ImmediateEnd, exit status 2); a failure with COLORS.DAT
// is silent.
void LoadStartupDriver(RunEnv& run);

// Loads another driver (a device choice names it): driverName = file, then
// the driver file and COLORS.DAT as above, and the monochrome set.
// DriverCodes 6 and 16 stay the markup codes the library initialisation put
// there, whatever the new driver holds for them. A failure
// with the driver file sounds the speaker and gives its error number in
// `error` (0 when loaded); what was read up to then stays loaded.
void LoadPrinterDriver(RunEnv& run, const std::string& file, int16_t& error);

}  // namespace hv
