#include "genuine/key_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/record_codes.h"

namespace hv::genuine {

int16_t KeyOrder::Build(Reader& reader, const engine::KeyDef& key) {
  length_ = key.length;
  std::vector<char> keys;
  std::vector<uint32_t> addresses;
  keys.reserve(size_t{reader.layout().recordCount} * length_);
  addresses.reserve(reader.layout().recordCount);
  std::string bytes;
  bytes.reserve(length_);
  const int16_t status = reader.Scan([&](uint32_t address, const uint8_t* record) {
    if (!engine::EncodeRecordKey(key, reinterpret_cast<const char*>(record), bytes)) return;
    keys.insert(keys.end(), bytes.begin(), bytes.end());
    addresses.push_back(address);
  });
  if (status != status::kOk) return status;
  // Sort a permutation, then lay the entries out in that order.
  std::vector<uint32_t> order(addresses.size());
  std::iota(order.begin(), order.end(), 0u);
  const size_t n = length_;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int c = std::memcmp(keys.data() + a * n, keys.data() + b * n, n);
    return c != 0 ? c < 0 : addresses[a] < addresses[b];
  });
  keys_.resize(keys.size());
  addresses_.resize(addresses.size());
  for (size_t i = 0; i < order.size(); ++i) {
    std::memcpy(keys_.data() + i * n, keys.data() + size_t{order[i]} * n, n);
    addresses_[i] = addresses[order[i]];
  }
  return status::kOk;
}

int KeyOrder::Compare(size_t i, const std::string& keyBytes) const {
  return std::memcmp(key(i), keyBytes.data(), std::min(length_, keyBytes.size()));
}

size_t KeyOrder::LowerBound(const std::string& keyBytes) const {
  size_t lo = 0, hi = size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (Compare(mid, keyBytes) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

size_t KeyOrder::UpperBound(const std::string& keyBytes) const {
  size_t lo = 0, hi = size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (Compare(mid, keyBytes) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

size_t KeyOrder::Find(const std::string& keyBytes, uint32_t address) const {
  size_t lo = LowerBound(keyBytes), hi = UpperBound(keyBytes);
  while (lo < hi) {  // equal keys lie in address order
    const size_t mid = lo + (hi - lo) / 2;
    if (addresses_[mid] < address)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < size() && addresses_[lo] == address && Compare(lo, keyBytes) == 0 ? lo : size();
}

}  // namespace hv::genuine
