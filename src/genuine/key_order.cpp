#include "genuine/key_order.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

#include <sys/mman.h>

#include "platform/record_codes.h"

namespace hv::genuine {

namespace {

// A record's place in the sort: sixteen of its key bytes as two numbers
// (first the key's first sixteen; within a run of equal ones, the next eight
// in `low`), its index in scan order (where the rest of its key bytes are)
// and its address. The scan visits records in address order, so index
// order is address order.
struct Entry {
  uint64_t high;
  uint64_t low;
  uint32_t index;
  uint32_t address;
};

bool SameBytes(const Entry& a, const Entry& b) { return a.high == b.high && a.low == b.low; }

// Runs shorter than this are sorted by comparison, longer ones by radix.
constexpr size_t kRadixFrom = 256;
constexpr unsigned kMaxThreads = 4;

// Bytes [from, from + 8) of a key of `length` bytes as a number, the first
// byte highest; bytes past the key are 0.
uint64_t WordOf(const char* key, size_t length, size_t from) {
  uint64_t word = 0;
  for (size_t i = from; i < from + 8; ++i)
    word = (word << 8) | (i < length ? static_cast<uint8_t>(key[i]) : 0u);
  return word;
}

// Memory of the build's own, given back to the system when the build ends
// (the allocator would keep freed blocks this large for later use, and the
// process would go on holding several times the order it keeps). Zeroed.
template <typename T>
class Scratch {
 public:
  explicit Scratch(size_t count) : bytes_(count * sizeof(T)) {
    if (bytes_ == 0) return;
    void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<T*>(p);
  }
  ~Scratch() {
    if (data_ != nullptr) ::munmap(data_, bytes_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  T* data() const { return data_; }

 private:
  size_t bytes_;
  T* data_ = nullptr;
};

unsigned ThreadsFor(size_t n, size_t parallelFrom) {
  if (n < parallelFrom) return 1;
  return std::min(kMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
}

// Runs work(part) for part 0 .. threads - 1, part 0 on this thread.
template <typename Work>
void OnThreads(unsigned threads, const Work& work) {
  std::vector<std::jthread> others;
  others.reserve(threads);
  for (unsigned t = 1; t < threads; ++t) others.emplace_back([&work, t] { work(t); });
  work(0u);
}

// Byte `digit` of an entry's sixteen: 0 is the lowest byte of `low`, 15 the
// highest of `high`.
unsigned DigitOf(const Entry& e, unsigned digit) {
  return static_cast<unsigned>((digit < 8 ? e.low >> (8 * digit) : e.high >> (8 * (digit - 8))) &
                               0xFF);
}

// The digits in which some entry of a[0 .. n) differs from `first`, as bits.
unsigned DigitsDiffering(const Entry* a, size_t n, const Entry& first) {
  uint64_t high = 0, low = 0;
  for (size_t i = 0; i < n; ++i) {
    high |= a[i].high ^ first.high;
    low |= a[i].low ^ first.low;
  }
  unsigned digits = 0;
  for (unsigned d = 0; d < 8; ++d) {
    if ((low >> (8 * d)) & 0xFF) digits |= 1u << d;
    if ((high >> (8 * d)) & 0xFF) digits |= 1u << (d + 8);
  }
  return digits;
}

// The digits that are not the same in every entry of a[0 .. n), as bits.
unsigned VaryingDigits(const Entry* a, size_t n) { return n < 2 ? 0 : DigitsDiffering(a, n, a[0]); }

unsigned TopDigit(unsigned digits) { return 31u - static_cast<unsigned>(__builtin_clz(digits)); }

// Sorts by the entries in the cache: one counting pass per digit, least
// significant first, each keeping the order of equal ones.
void LsdSort(Entry* a, Entry* scratch, size_t n, unsigned digits) {
  Entry* from = a;
  Entry* to = scratch;
  std::array<size_t, 256> next;
  for (unsigned digit = 0; digit < 16; ++digit) {
    if ((digits & (1u << digit)) == 0) continue;
    next.fill(0);
    for (size_t i = 0; i < n; ++i) ++next[DigitOf(from[i], digit)];
    size_t at = 0;
    for (size_t& c : next) at += std::exchange(c, at);
    for (size_t i = 0; i < n; ++i) to[next[DigitOf(from[i], digit)]++] = from[i];
    std::swap(from, to);
  }
  if (from != a) std::memcpy(a, from, n * sizeof(Entry));
}

// Runs of at most this many entries (384 KB) are sorted by LsdSort; larger
// ones are first split on their highest varying digit.
constexpr size_t kLsdUpTo = 16384;

// Sorts a[0 .. n) by (high, low), keeping the order of equal ones: split on
// the highest digit that varies (stably), then each part the same way.
void MsdSort(Entry* a, Entry* scratch, size_t n, unsigned allowed) {
  const unsigned digits = VaryingDigits(a, n) & allowed;
  if (digits == 0) return;
  if (n <= kLsdUpTo) return LsdSort(a, scratch, n, digits);
  const unsigned top = TopDigit(digits);
  std::array<size_t, 257> start{};
  for (size_t i = 0; i < n; ++i) ++start[DigitOf(a[i], top) + 1];
  for (size_t b = 1; b <= 256; ++b) start[b] += start[b - 1];
  std::array<size_t, 256> next;
  std::copy(start.begin(), start.end() - 1, next.begin());
  for (size_t i = 0; i < n; ++i) scratch[next[DigitOf(a[i], top)]++] = a[i];
  std::memcpy(a, scratch, n * sizeof(Entry));
  for (size_t b = 0; b < 256; ++b)
    if (start[b + 1] - start[b] > 1)
      MsdSort(a + start[b], scratch + start[b], start[b + 1] - start[b],
              digits & ((1u << top) - 1));
}

// MsdSort with its first split shared by several threads, and the parts
// then sorted side by side.
void RadixSort(Entry* a, Entry* scratch, size_t n, unsigned threads) {
  if (n < 2) return;
  if (threads == 1) return MsdSort(a, scratch, n, 0xFFFF);
  std::vector<size_t> bounds;
  for (unsigned t = 0; t <= threads; ++t) bounds.push_back(n * t / threads);
  std::vector<unsigned> varying(threads, 0);
  OnThreads(threads, [&](unsigned t) {
    varying[t] = DigitsDiffering(a + bounds[t], bounds[t + 1] - bounds[t], a[0]);
  });
  unsigned digits = 0;
  for (unsigned v : varying) digits |= v;
  if (digits == 0) return;
  const unsigned top = TopDigit(digits);
  std::vector<std::array<size_t, 256>> counts(threads);
  OnThreads(threads, [&](unsigned t) {
    std::array<size_t, 256>& c = counts[t];
    c.fill(0);
    for (size_t i = bounds[t]; i < bounds[t + 1]; ++i) ++c[DigitOf(a[i], top)];
  });
  // Part t's entries with digit b go after every entry with a lower digit
  // and after the earlier parts' entries with digit b.
  std::array<size_t, 257> start{};
  size_t at = 0;
  for (size_t b = 0; b < 256; ++b) {
    start[b] = at;
    for (unsigned t = 0; t < threads; ++t) at += std::exchange(counts[t][b], at);
  }
  start[256] = n;
  OnThreads(threads, [&](unsigned t) {
    std::array<size_t, 256>& next = counts[t];
    for (size_t i = bounds[t]; i < bounds[t + 1]; ++i) scratch[next[DigitOf(a[i], top)]++] = a[i];
  });
  OnThreads(threads, [&](unsigned t) {
    std::memcpy(a + bounds[t], scratch + bounds[t], (bounds[t + 1] - bounds[t]) * sizeof(Entry));
  });
  std::atomic<size_t> bucket{0};
  const unsigned below = digits & ((1u << top) - 1);
  OnThreads(threads, [&](unsigned) {
    for (size_t b; (b = bucket.fetch_add(1)) < 256;)
      if (start[b + 1] - start[b] > 1)
        MsdSort(a + start[b], scratch + start[b], start[b + 1] - start[b], below);
  });
}

// Sorts a[0 .. n) by (high, low), then by index.
void SortRun(Entry* a, Entry* scratch, size_t n, unsigned threads) {
  if (n < kRadixFrom) {
    std::sort(a, a + n, [](const Entry& x, const Entry& y) {
      if (x.high != y.high) return x.high < y.high;
      return x.low != y.low ? x.low < y.low : x.index < y.index;
    });
    return;
  }
  RadixSort(a, scratch, n, threads);
}

// a[0 .. n) is sorted by the key bytes before `next`, and runs of equal ones
// are in index order: sorts each run on the bytes from `next` on, eight at a
// time in `low`.
void Refine(Entry* a, Entry* scratch, size_t n, const char* keys, size_t length, size_t next) {
  if (next >= length) return;
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && SameBytes(a[j], a[i])) ++j;
    if (j - i > 1) {
      for (size_t k = i; k < j; ++k)
        a[k].low = WordOf(keys + size_t{a[k].index} * length, length, next);
      SortRun(a + i, scratch + i, j - i, 1);  // the parts are refined side by side
      Refine(a + i, scratch + i, j - i, keys, length, next + 8);
    }
    i = j;
  }
}

}  // namespace

int16_t KeyOrder::Build(Reader& reader, const engine::KeyDef& key, size_t parallelFrom) {
  length_ = key.length;
  const size_t n = length_;
  // Keys of up to sixteen bytes travel whole in their entries; longer ones
  // are also kept in scan order for the bytes after the sixteenth.
  const bool longKeys = n > 16;
  // The open counted the records; a file that holds more now has changed
  // under the reader.
  const size_t capacity = reader.layout().recordCount;
  Scratch<char> keys(longKeys ? capacity * n : 0);
  Scratch<Entry> entries(capacity);
  size_t count = 0;
  bool more = false;
  std::string bytes;
  bytes.reserve(n);
  const int16_t status = reader.Scan([&](uint32_t address, const uint8_t* record) {
    if (!engine::EncodeRecordKey(key, reinterpret_cast<const char*>(record), bytes)) return;
    if (count == capacity) {
      more = true;
      return;
    }
    if (longKeys) std::memcpy(keys.data() + count * n, bytes.data(), n);
    entries.data()[count] = {WordOf(bytes.data(), n, 0), WordOf(bytes.data(), n, 8),
                             static_cast<uint32_t>(count), address};
    ++count;
  });
  if (status != 0) return status;
  if (more) return status::kIoError;
  Entry* sorted = entries.data();
  const unsigned threads = ThreadsFor(count, parallelFrom);
  {
    // Sorted by the first sixteen key bytes, equal ones in index order; then
    // runs of equal ones by the next eight, and so on.
    Scratch<Entry> scratch(count);
    SortRun(sorted, scratch.data(), count, threads);
    if (longKeys) {
      // Cut at run boundaries into parts refined side by side.
      std::vector<size_t> cuts{0};
      for (unsigned t = 1; t < threads; ++t) {
        size_t at = std::max(cuts.back(), count * t / threads);
        while (at > 0 && at < count && SameBytes(sorted[at], sorted[at - 1])) ++at;
        cuts.push_back(at);
      }
      cuts.push_back(count);
      OnThreads(threads, [&](unsigned t) {
        Refine(sorted + cuts[t], scratch.data() + cuts[t], cuts[t + 1] - cuts[t], keys.data(), n,
               16);
      });
    }
  }
  // The keys laid out in that order: from the entries themselves when they
  // hold them whole.
  keys_.resize(count * n);
  addresses_.resize(count);
  const char* all = keys.data();
  OnThreads(threads, [&](unsigned t) {
    for (size_t i = count * t / threads, end = count * (t + 1) / threads; i < end; ++i) {
      char* out = keys_.data() + i * n;
      if (longKeys) {
        std::memcpy(out, all + size_t{sorted[i].index} * n, n);
      } else {
        for (size_t b = 0; b < n; ++b) {
          const uint64_t word = b < 8 ? sorted[i].high : sorted[i].low;
          out[b] = static_cast<char>(word >> (8 * (7 - b % 8)));
        }
      }
      addresses_[i] = sorted[i].address;
    }
  });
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
