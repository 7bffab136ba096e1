// The printer driver and COLORS.DAT readers over arbitrary file contents.
//
// The first byte chooses the loader (bit 0: a device's driver rather than
// the start-up one) and the display (bit 1: monochrome). The rest is the
// driver file up to a line "@COLORS", and COLORS.DAT after it (none when
// the line is missing). The start-up loader ends the program on an
// unusable driver (ImmediateEnd); the other gives an error number.

#include "environment/immediate_end.h"
#include "environment/printer_driver.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hv::fuzz::InputCursor in(data, size);
  const uint8_t mode = in.Byte();
  const std::string_view rest = in.Rest();
  constexpr std::string_view kMark = "\n@COLORS\n";
  const size_t mark = rest.find(kMark);
  const std::string driver = hv::fuzz::WriteScratch("PCODE", rest.substr(0, mark));
  if (mark == std::string_view::npos)
    hv::fuzz::RemoveScratch(hv::kColourFileName);
  else
    hv::fuzz::WriteScratch(hv::kColourFileName, rest.substr(mark + kMark.size()));

  hv::fuzz::FuzzPlatform fp(nullptr, (mode & 2) != 0);
  hv::RunEnv run(fp.platform);
  hv::fuzz::InScratch here;
  if ((mode & 1) != 0) {
    int16_t error = -1;
    hv::LoadPrinterDriver(run, driver, error);
    if (error < 0) hv::fuzz::Fault("no error number from the driver load");
  } else {
    run.driver.driverName = driver;
    try {
      hv::LoadStartupDriver(run);
    } catch (const hv::ImmediateEnd&) {
    }
  }
  return 0;
}
