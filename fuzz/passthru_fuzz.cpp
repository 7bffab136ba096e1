// The passthru file reader over arbitrary file contents. An unusable file
// ends the program (ImmediateEnd); a usable one gives a parameter list that
// holds its range and parameter 2.

#include "environment/immediate_end.h"
#include "environment/passthru.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hv::fuzz::FuzzPlatform fp;
  hv::RunEnv run(fp.platform);
  const std::string path =
      hv::fuzz::WriteScratch("HVPASS", {reinterpret_cast<const char*>(data), size});
  int16_t last = 0;
  try {
    last = hv::ReadPassthru(run, path);
  } catch (const hv::ImmediateEnd&) {
    return 0;
  }
  if (last != run.pass.last || !run.pass.Has(2))
    hv::fuzz::Fault("the list misses its range or parameter 2");
  return 0;
}
