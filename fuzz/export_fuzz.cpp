// The export of one data file whose bytes are the input, by its definition
// in the demo dictionary: the lookup, the open through the record engine
// (its own files and genuine ones), the walk in key 0 order, the decoding
// and the text file. A file that cannot be opened is error 250; any other
// file is exported, however its records disagree with the definition.
//
// Input: a byte choosing the data file, then its bytes.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "apps/hvexport/export_file.h"
#include "engine/record_engine.h"
#include "fuzz/fuzz_support.h"
#include "genuine/genuine_file.h"

namespace {

std::string SourceFile(const char* name) {
  std::ifstream in(std::string(HV_SOURCE_DIR "/samples/demo/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr const char* kNames[] = {
      "PROPERTY", "CUSTOMER", "ACCOUNTS", "ACNTRATE", "METERS",   "INVOICE", "HVDETAIL", "HVSUBDTL",
      "HV2GL",    "RATES",    "RATEDTL",  "INVCHIST", "INVCRATE", "RATELBL", "RATECLS"};
  hv::fuzz::InputCursor in(data, size);
  const std::string listed = std::string(kNames[in.Byte() % 15]) + ".DAT";

  hv::fuzz::ClearScratch();
  hv::fuzz::WriteScratch("HV6CRET.FYL", SourceFile("HV6CRET.FYL"));
  std::filesystem::create_directory(hv::fuzz::ScratchDir() + "DATA");
  hv::fuzz::WriteScratch("DATA/" + listed, in.Rest());
  hv::fuzz::InScratch here;

  hv::engine::EngineOptions options;
  options.busyTimeoutMs = 0;
  hv::engine::RecordEngine engine(hv::genuine::WithGenuineFiles(options));
  hv::fuzz::FuzzPlatform fp(&engine);
  hv::Run run(fp.platform);
  run.screen.msg.helpFileName = "HVHELP.DAT";
  hv::CreateModel(run.data.model, hv::kMaxFileSlot);
  run.env.pass.first = 0;
  run.env.pass.last = 10;
  run.env.pass.values.assign(31, std::string());
  run.env.pass.At(6) = "DATA/";
  try {
    hv::ExportDataFile(run, listed);
  } catch (const hv::FatalError& e) {
    hv::fuzz::ExpectError(e, hv::err::kDataFileOpen);
  }
  return 0;
}
