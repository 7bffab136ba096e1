// Placeholder formatter: general form only, until the picture language lands.
#include "convert/number_picture.h"

#include <cstdio>

namespace hv {

CompiledPicture CompilePicture(std::string_view) { return {}; }

void FormatNumberAppend(const NumberValue& value, const CompiledPicture&, std::string& out) {
  char buf[64];
  switch (value.type) {
    case NumberType::kDouble:
    case NumberType::kSingle:
      std::snprintf(buf, sizeof buf, "%.15g", value.real);
      break;
    case NumberType::kCurrency:
      std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(value.whole) / 10000.0);
      break;
    default:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value.whole));
      break;
  }
  out += buf;
}

const CompiledPicture& PictureCache::Get(std::string_view picture) {
  if (entries_.empty()) entries_.push_back({0, std::string(picture), CompilePicture(picture)});
  return entries_[0].compiled;
}

void FormatNumberAppend(const NumberValue& value, std::string_view picture, PictureCache& cache,
                        std::string& out) {
  FormatNumberAppend(value, cache.Get(picture), out);
}

std::string FormatNumber(const NumberValue& value, std::string_view picture) {
  std::string out;
  FormatNumberAppend(value, CompilePicture(picture), out);
  return out;
}

}  // namespace hv
