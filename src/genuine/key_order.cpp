#include "genuine/key_order.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/record_codes.h"

namespace hv::genuine {

namespace {

// A record's place in the sort: the first eight key bytes as a number (so
// most comparisons need no memory outside the entry) and its index in scan
// order. The scan visits records in address order, so a lower index is a
// lower address.
struct Entry {
  uint64_t prefix;
  uint32_t index;
};

// Below this many records one thread sorts; above it the entries are cut into
// parts sorted side by side and merged pairwise, also side by side.
constexpr size_t kParallelFrom = size_t{1} << 16;
constexpr unsigned kMaxThreads = 8;

uint64_t PrefixOf(const char* key, size_t length) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i)
    prefix = (prefix << 8) | (i < length ? static_cast<uint8_t>(key[i]) : 0u);
  return prefix;
}

template <typename Less>
void SortEntries(std::vector<Entry>& entries, Less less) {
  const size_t n = entries.size();
  unsigned threads = std::min(kMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
  if (n < kParallelFrom || threads == 1) {
    std::sort(entries.begin(), entries.end(), less);
    return;
  }
  // Parts of equal size; bounds[i] .. bounds[i + 1] is part i.
  std::vector<size_t> bounds;
  for (unsigned i = 0; i <= threads; ++i) bounds.push_back(n * i / threads);
  {
    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < threads; ++i)
      workers.emplace_back([&, i] {
        std::sort(entries.begin() + static_cast<ptrdiff_t>(bounds[i]),
                  entries.begin() + static_cast<ptrdiff_t>(bounds[i + 1]), less);
      });
  }
  std::vector<Entry> other(n);
  std::vector<Entry>* from = &entries;
  std::vector<Entry>* to = &other;
  while (bounds.size() > 2) {
    std::vector<size_t> merged;
    {
      std::vector<std::jthread> workers;
      for (size_t i = 0; i + 1 < bounds.size(); i += 2) {
        merged.push_back(bounds[i]);
        const size_t a = bounds[i], b = bounds[i + 1];
        const size_t c = i + 2 < bounds.size() ? bounds[i + 2] : b;
        workers.emplace_back([=, &less] {
          auto begin = from->begin();
          std::merge(begin + static_cast<ptrdiff_t>(a), begin + static_cast<ptrdiff_t>(b),
                     begin + static_cast<ptrdiff_t>(b), begin + static_cast<ptrdiff_t>(c),
                     to->begin() + static_cast<ptrdiff_t>(a), less);
        });
      }
    }
    merged.push_back(n);
    bounds = std::move(merged);
    std::swap(from, to);
  }
  if (from != &entries) entries.swap(other);
}

}  // namespace

int16_t KeyOrder::Build(Reader& reader, const engine::KeyDef& key) {
  length_ = key.length;
  const size_t n = length_;
  std::vector<char> keys;
  std::vector<uint32_t> addresses;
  keys.reserve(size_t{reader.layout().recordCount} * n);
  addresses.reserve(reader.layout().recordCount);
  std::string bytes;
  bytes.reserve(n);
  const int16_t status = reader.Scan([&](uint32_t address, const uint8_t* record) {
    if (!engine::EncodeRecordKey(key, reinterpret_cast<const char*>(record), bytes)) return;
    keys.insert(keys.end(), bytes.begin(), bytes.end());
    addresses.push_back(address);
  });
  if (status != 0) return status;
  // Sort entries by key bytes, then by address; then lay the keys out in
  // that order.
  std::vector<Entry> entries(addresses.size());
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i] = {PrefixOf(keys.data() + i * n, n), static_cast<uint32_t>(i)};
  const char* all = keys.data();
  SortEntries(entries, [all, n](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (n > 8) {
      const int c =
          std::memcmp(all + size_t{a.index} * n + 8, all + size_t{b.index} * n + 8, n - 8);
      if (c != 0) return c < 0;
    }
    return a.index < b.index;
  });
  keys_.resize(keys.size());
  addresses_.resize(addresses.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(keys_.data() + i * n, all + size_t{entries[i].index} * n, n);
    addresses_[i] = addresses[entries[i].index];
  }
  return 0;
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
