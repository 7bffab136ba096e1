// The output device selection over arbitrary device lists and keys: the
// devices of passthru parameters -11 to -19 ("device;driver;description"),
// chosen, named, opened and their drivers loaded. The selection must end
// (a key script that runs out ends it) and leave its re-entry guard open.
//
// Input: up to nine device entries (each up to a line end; an empty line
// ends the list), then the keys (fuzz_support.h). Every name stays inside
// the scratch directory: "/" in the entries becomes "_", and typed keys
// cannot give one.
#include <fstream>
#include <iterator>
#include <vector>

#include "environment/output_device.h"
#include "fuzz/fuzz_support.h"
#include "input/device_selection.h"
#include "screen/message_source.h"

namespace {

constexpr const char* kMessages =
    "@@ 128\n"
    "Output Devices\n"
    "EW$(0)\nEW$(1)\nEW$(2)\nEW$(3)\nEW$(4)\nEW$(5)\nEW$(6)\nEW$(7)\nEW$(8)\n"
    "<<RETURNMODE(4);LENGTH(9);WIDTH(50)\n"
    "@@ 129\n"
    "Output path\n"
    "The path of the text file to write.\n";

std::string DemoDriver() {
  std::ifstream in(HV_SOURCE_DIR "/samples/demo/PCODE", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hv::fuzz::InputCursor in(data, size);
  std::vector<std::string> devices;
  while (devices.size() < 9) {
    std::string entry = in.TextUntil('\n');
    if (entry.empty()) break;
    for (char& c : entry)
      if (c == '/') c = '_';
    devices.push_back(entry);
  }

  hv::fuzz::ClearScratch();
  std::vector<hv::MessageText> messages;
  std::string bytes, error;
  if (!hv::ParseMessageSource(kMessages, messages, error) ||
      !hv::BuildMessageFile(messages, bytes, error))
    hv::fuzz::Fault("the device list messages: " + error);
  hv::fuzz::WriteScratch("HVHELP.DAT", bytes);
  hv::fuzz::WriteScratch("PCODE", DemoDriver());
  hv::fuzz::InScratch here;

  hv::fuzz::FuzzPlatform fp(in.Rest());
  hv::RunEnv env(fp.platform);
  hv::ScreenRun run(env);
  run.env.pass.first = 0;
  run.env.pass.last = 9;
  run.env.pass.values.assign(30, "");
  for (size_t i = 0; i < devices.size(); ++i)
    run.env.pass.At(-11 - static_cast<int>(i)) = devices[i];
  run.msg.helpFileName = "HVHELP.DAT";
  run.env.driver.driverName = "PCODE";
  run.env.device.deviceName = "before.txt";
  hv::OpenOutputDevice(run.env, "A", "N");
  hv::InstallDeviceSelection(run);
  try {
    hv::SelectOutputDevice(run);
  } catch (const hv::fuzz::OutOfKeys&) {
  }
  if (run.env.device.selectionOpen) hv::fuzz::Fault("the selection stays open");
  return 0;
}
