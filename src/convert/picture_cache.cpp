// The caller's cache of compiled pictures, and the formatting forms that
// take a picture as text.
#include "convert/number_picture.h"

namespace hv {
namespace {

// The cast to unsigned char keeps bytes above 127 from being sign-extended into the upper bits of
// the hash.
uint64_t HashOf(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

}  // namespace

// Tries the entry used last, then scans by hash and text, and compiles only on a miss. The size
// test on last_ also covers the empty cache. The reference points into the cache, so a later miss
// on a full cache may overwrite what it refers to.
const CompiledPicture& PictureCache::Get(std::string_view picture) {
  if (last_ < entries_.size() && entries_[last_].text == picture) return entries_[last_].compiled;
  const uint64_t hash = HashOf(picture);
  for (size_t k = 0; k < entries_.size(); ++k) {
    if (entries_[k].hash == hash && entries_[k].text == picture) {
      last_ = k;
      return entries_[k].compiled;
    }
  }
  CompiledPicture compiled = CompilePicture(picture);  // raises before the cache changes
  if (entries_.size() < kCapacity) {
    // Reserving the full capacity once keeps later emplace_back calls from moving entries that
    // callers still refer to.
    if (entries_.empty()) entries_.reserve(kCapacity);
    entries_.emplace_back();
    last_ = entries_.size() - 1;
  } else {
    // A full cache overwrites its entries in turn, wrapping from the last slot to the first.
    last_ = next_;
    next_ = (next_ + 1) % kCapacity;
  }
  Entry& e = entries_[last_];
  e.hash = hash;
  e.text.assign(picture);
  e.compiled = std::move(compiled);
  return e.compiled;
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
