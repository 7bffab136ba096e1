// The field input editor over arbitrary keys, texts, pictures and field
// settings. The edit must end (a key script that runs out ends it) and
// give a result of the field's width.
//
// Input: bytes for the type letter, width, position, row, column, insert
// mode and cursor mode, then the starting text, format flags, cursor flags,
// picture and one key of the exit table (each up to a line end), then the
// keys (fuzz_support.h).
#include "environment/codes.h"
#include "fuzz/fuzz_support.h"
#include "input/edit_field.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hv::fuzz::InputCursor in(data, size);
  static constexpr const char* kTypes[] = {"A", "U", "X", "B", "D", "Z", "z", "N",
                                           "P", "R", "S", "I", "L", "$", "n", " "};
  const std::string type = kTypes[in.Byte() % 16];
  const auto width = static_cast<int16_t>(in.Byte() % 90);
  auto position = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
  const auto row = static_cast<int16_t>(in.Byte() % 27);
  const auto column = static_cast<int16_t>(in.Byte() % 82);
  bool insertMode = in.Byte() % 3 != 0;
  auto cursorMode = static_cast<int16_t>(in.Byte() % 3);
  const std::string text = in.TextUntil('\n');
  std::string formatFlags = in.TextUntil('\n');
  std::string cursorFlags = in.TextUntil('\n');
  std::string picture = in.TextUntil('\n');
  const std::string exitTable = hv::ExitKeyEntry(in.TextUntil('\n'));

  hv::fuzz::FuzzPlatform fp(in.Rest());
  hv::RunEnv env(fp.platform);
  hv::ScreenRun run(env);
  run.env.pass.first = 0;
  run.env.pass.last = 9;
  run.env.pass.values.assign(30, "");
  run.msg.helpFileName = "HVHELP.DAT";
  int16_t exitCode = -1;
  std::string exitKey, escaped, spare, tabbed, beepFlags;
  std::string result;
  try {
    result = hv::EditField(run, text, type, formatFlags, cursorFlags, picture, exitTable, width,
                           position, row, column, insertMode, cursorMode, 77, exitCode, exitKey,
                           escaped, spare, tabbed, beepFlags);
  } catch (const hv::fuzz::OutOfKeys&) {
    return 0;
  } catch (const hv::FatalError& e) {
    // A picture the formatter cannot use.
    hv::fuzz::ExpectError(e, hv::err::kInvalidArgument);
    return 0;
  }
  if (width > 0 && result.size() != static_cast<size_t>(width))
    hv::fuzz::Fault("a result of " + std::to_string(result.size()) + " characters");
  return 0;
}
