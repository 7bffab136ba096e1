// ConvertStrto# over arbitrary typed texts and type letters.
//
// Input: a letter byte (mod 6: the five type letters and one that is none
// of them), then the text. A whole-number or currency value that was
// written must read back the same from its own formatted text.

#include "convert/number_picture.h"
#include "fuzz/fuzz_support.h"
#include "screen/number_conversion.h"

namespace {

struct Values {
  double d = 0;
  float s = 0;
  int16_t i = 0;
  int32_t l = 0;
  int64_t c = 0;
};

bool Convert(hv::ScreenRun& run, std::string_view text, std::string_view letter, Values& v) {
  return hv::ConvertStrToNum(run, text, letter, v.d, v.s, v.i, v.l, v.c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hv::fuzz::InputCursor in(data, size);
  static constexpr const char* kLetters[] = {"I", "L", "S", "N", "$", "X"};
  const std::string_view letter = kLetters[in.Byte() % 6];
  const std::string_view text = in.Rest();

  hv::fuzz::FuzzPlatform fp;
  hv::RunEnv env(fp.platform);
  hv::ScreenRun run(env);
  Values v;
  if (!Convert(run, text, letter, v)) return 0;

  std::string again;
  if (letter == "I")
    again = hv::FormatNumber(hv::NumberValue::Integer(v.i), "0");
  else if (letter == "L")
    again = hv::FormatNumber(hv::NumberValue::Long(v.l), "0");
  else if (letter == "$")
    again = hv::FormatNumber(hv::NumberValue::Currency(v.c), "0.0000");
  else
    return 0;
  Values back;
  if (!Convert(run, again, letter, back)) hv::fuzz::Fault("refused its own text " + again);
  if (back.i != v.i || back.l != v.l || back.c != v.c)
    hv::fuzz::Fault("read back differs: " + again);
  return 0;
}
