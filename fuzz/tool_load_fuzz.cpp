// hvtool load over arbitrary input lines: the export's text format or
// hexadecimal records, read back by a definition of the demo dictionary
// and inserted into a new data file. Bad lines are refused with a message;
// no line may crash the load or leave the file half loaded.
//
// Input: a byte choosing the definition, a flags byte (bit 0: hexadecimal
// rather than text; bit 1: a record length of its own, the next byte), then
// the lines.
#include <sstream>

#include "apps/hvtool/data/data_commands.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr const char* kNames[] = {
      "PROPERTY", "CUSTOMER", "ACCOUNTS", "ACNTRATE", "METERS",   "INVOICE", "HVDETAIL", "HVSUBDTL",
      "HV2GL",    "RATES",    "RATEDTL",  "INVCHIST", "INVCRATE", "RATELBL", "RATECLS"};
  hv::fuzz::InputCursor in(data, size);
  const char* name = kNames[in.Byte() % (sizeof(kNames) / sizeof(kNames[0]))];
  const uint8_t flags = in.Byte();
  const int recordLength = (flags & 2) != 0 ? in.Byte() : 0;
  std::istringstream input{std::string(in.Rest())};

  hv::fuzz::RemoveScratch("LOAD.DAT");
  const std::string file = hv::fuzz::ScratchDir() + "LOAD.DAT";
  std::ostringstream out, err;
  hv::tool::RunLoad(HV_SOURCE_DIR "/samples/demo/HV6CRET.FYL", name, file,
                    (flags & 1) != 0 ? "hex" : "tsv", recordLength, input, "input", out, err);
  return 0;
}
