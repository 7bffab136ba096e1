// The picture formatter over arbitrary pictures and values.
//
// Input: a type byte (mod 5), eight bytes of value (the integer types take
// their low bytes, a single the low four as its bits), a flags byte, then
// the picture. An unusable picture or a date outside the calendar is error
// 5; nothing else may escape. The cached form must give what the plain form
// gives; Convert#toStr (flags: justify, blank zero) goes the same way. A
// whole number that every type holds exactly must look the same in every
// type.
#include <bit>
#include <cstring>
#include <vector>

#include "convert/number_picture.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "screen/number_conversion.h"

namespace {

hv::NumberValue ValueOf(uint8_t type, uint64_t bits) {
  switch (type % 5) {
    case 0:
      return hv::NumberValue::Integer(static_cast<int16_t>(bits));
    case 1:
      return hv::NumberValue::Long(static_cast<int32_t>(bits));
    case 2:
      return hv::NumberValue::Single(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    case 3:
      return hv::NumberValue::Double(std::bit_cast<double>(bits));
    default:
      return hv::NumberValue::Currency(static_cast<int64_t>(bits));
  }
}

// The formatted text, or "!" when the formatter refused with error 5.
std::string Formatted(const hv::NumberValue& value, std::string_view picture) {
  try {
    return hv::FormatNumber(value, picture);
  } catch (const hv::FatalError& e) {
    hv::fuzz::ExpectError(e, hv::err::kInvalidArgument);
    return "!";
  }
}

std::string Cached(const hv::NumberValue& value, std::string_view picture,
                   hv::PictureCache& cache) {
  std::string out = "prefix";
  try {
    hv::FormatNumberAppend(value, picture, cache, out);
  } catch (const hv::FatalError& e) {
    hv::fuzz::ExpectError(e, hv::err::kInvalidArgument);
    return "!";
  }
  if (out.compare(0, 6, "prefix") != 0) hv::fuzz::Fault("the text before was changed");
  return out.substr(6);
}

void ConvertWithPicture(const hv::NumberValue& value, uint8_t flags, const std::string& picture) {
  hv::fuzz::FuzzPlatform fp;
  hv::RunEnv env(fp.platform);
  hv::ScreenRun run(env);
  static constexpr const char* kLetters[] = {"I", "L", "S", "N", "$"};
  const char* letter = kLetters[static_cast<int>(value.type)];
  const int16_t justify = flags & 1;
  const int16_t blankZero = (flags >> 1) & 1;
  try {
    hv::ConvertNumToStr(run, justify, blankZero, letter, picture, value.real,
                        static_cast<float>(value.real), static_cast<int16_t>(value.whole),
                        static_cast<int32_t>(value.whole), value.whole);
  } catch (const hv::FatalError& e) {
    hv::fuzz::ExpectError(e, hv::err::kInvalidArgument);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hv::fuzz::InputCursor in(data, size);
  const uint8_t type = in.Byte();
  const hv::NumberValue value = ValueOf(type, in.Number<uint64_t>());
  const uint8_t flags = in.Byte();
  const std::string picture(in.Rest());

  const std::string plain = Formatted(value, picture);
  hv::PictureCache cache;
  if (Cached(value, picture, cache) != plain) hv::fuzz::Fault("cached: " + plain);
  // Found in the cache the second time: the same text again.
  if (Cached(value, picture, cache) != plain) hv::fuzz::Fault("cached again: " + plain);
  ConvertWithPicture(value, flags, picture);

  // A whole number that every type holds exactly looks the same in each.
  if (value.type == hv::NumberType::kInteger || value.type == hv::NumberType::kLong) {
    const int64_t v = value.whole;
    std::vector<hv::NumberValue> same = {hv::NumberValue::Long(static_cast<int32_t>(v)),
                                         hv::NumberValue::Double(static_cast<double>(v)),
                                         hv::NumberValue::Currency(v * 10000)};
    if (value.type == hv::NumberType::kInteger)
      same.push_back(hv::NumberValue::Single(static_cast<float>(v)));
    for (const hv::NumberValue& other : same) {
      const std::string text = Formatted(other, picture);
      if (text != plain)
        hv::fuzz::Fault(std::to_string(v) + " as type " + std::to_string(int(other.type)) + ": \"" +
                        text + "\" where its own type gives \"" + plain + "\"");
    }
  }
  return 0;
}
