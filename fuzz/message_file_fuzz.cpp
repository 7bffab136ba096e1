// The message file and the message dialog over arbitrary message files,
// arguments and keys.
//
// Input: a flags byte (bit 0: a run with a screen rather than headless;
// bit 1: restore flag "R"; bit 2: the rest is a message source to build the
// file from rather than the file itself), the message number (16 bits),
// the last record manager status (a byte), four arguments and the key script (each up to a line
// end), then the file or source. A built file must dump to a source that builds the same bytes
// again; the dialog must come back (a key script that runs out ends it).
#include <vector>

#include "fuzz/fuzz_support.h"
#include "screen/message_dialog.h"
#include "screen/message_source.h"

namespace {

// The bytes of the message file: the input's, or those built from its
// source (checked to survive a dump and a rebuild); false when there is
// nothing to show.
bool FileBytes(bool fromSource, std::string_view rest, std::string& bytes) {
  std::vector<hv::MessageText> messages;
  std::string error;
  if (!fromSource) {
    bytes.assign(rest);
    hv::ReadMessageFile(bytes, messages, error);
    return true;
  }
  if (!hv::ParseMessageSource(std::string(rest), messages, error)) return false;
  if (!hv::BuildMessageFile(messages, bytes, error)) return false;
  std::vector<hv::MessageText> read;
  std::string source, again;
  if (!hv::ReadMessageFile(bytes, read, error)) hv::fuzz::Fault("a built file unread: " + error);
  if (!hv::FormatMessageSource(read, source, error)) return true;
  read.clear();
  if (!hv::ParseMessageSource(source, read, error)) hv::fuzz::Fault("a dump unparsed: " + error);
  if (!hv::BuildMessageFile(read, again, error) || again != bytes)
    hv::fuzz::Fault("a dump built again differs: " + error);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hv::fuzz::InputCursor in(data, size);
  const uint8_t flags = in.Byte();
  auto number = in.Number<int16_t>();
  const uint8_t lastStatus = in.Byte();
  std::string args[4];
  for (auto& a : args) a = in.TextUntil('\n');
  const std::string keys = in.TextUntil('\n');
  std::string bytes;
  if (!FileBytes((flags & 4) != 0, in.Rest(), bytes)) return 0;
  hv::fuzz::WriteScratch("HVHELP.DAT", bytes);

  hv::fuzz::FuzzPlatform fp(keys);
  fp.platform.headless = (flags & 1) == 0;
  hv::RunEnv env(fp.platform);
  hv::ScreenRun run(env);
  run.env.pass.first = 0;
  run.env.pass.last = 9;
  run.env.pass.values.assign(30, "");
  run.env.pass.At(5) = hv::fuzz::ScratchDir();
  run.msg.helpFileName = "HVHELP.DAT";
  run.msg.lastStatus = lastStatus;
  for (size_t i = 0; i < 4; ++i) run.msg.args[i] = args[i];
  std::string reply;
  try {
    hv::ShowMessage(run, number, reply, 1, (flags & 2) != 0 ? "R" : "N");
  } catch (const hv::fuzz::OutOfKeys&) {
  }
  return 0;
}
