#include "genuine/key_order.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "engine/file_layout.h"
#include "platform/executor.h"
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

// Eight key bytes as a number, the first byte highest.
uint64_t LoadWord(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return __builtin_bswap64(word);
}

// Bytes [from, from + 8) of a key of `length` bytes as a number, the first
// byte highest; bytes past the key are 0.
uint64_t WordOf(const char* key, size_t length, size_t from) {
  uint64_t word = 0;
  for (size_t i = from; i < from + 8; ++i)
    word = (word << 8) | (i < length ? static_cast<uint8_t>(key[i]) : 0u);
  return word;
}

unsigned ThreadsFor(size_t n, size_t parallelFrom) {
  if (n < parallelFrom) return 1;
  return std::min(kMaxThreads, platform::HardwareThreads());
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

// Sorts a[0 .. n) by (high, low), then by index.
void SortRun(Entry* a, Entry* scratch, size_t n) {
  if (n < kRadixFrom) {
    std::sort(a, a + n, [](const Entry& x, const Entry& y) {
      if (x.high != y.high) return x.high < y.high;
      return x.low != y.low ? x.low < y.low : x.index < y.index;
    });
    return;
  }
  MsdSort(a, scratch, n, 0xFFFF);
}

// Entries of a scan, cut in parts (one a scanning thread, in scan order).
struct Part {
  Entry* begin;
  size_t size;
};

// The parts one after another in `out`, each part copied by its own thread.
void Gather(const std::vector<Part>& parts, Entry* out) {
  std::vector<size_t> at{0};
  for (const Part& p : parts) at.push_back(at.back() + p.size);
  platform::RunParts(static_cast<unsigned>(parts.size()), [&](unsigned t) {
    if (parts[t].size > 0) std::memcpy(out + at[t], parts[t].begin, parts[t].size * sizeof(Entry));
  });
}

// The parts' entries sorted by (high, low) into `out`, equal ones in part
// order and within a part in its order, by as many threads as parts: the
// first split on the highest varying digit goes from the parts straight to
// `out`, then its buckets are sorted side by side (scratch: as many entries
// as out, anywhere).
void SortParts(const std::vector<Part>& parts, Entry* out, Entry* scratch, size_t n) {
  const auto threads = static_cast<unsigned>(parts.size());
  const Entry* first = nullptr;
  for (const Part& p : parts)
    if (first == nullptr && p.size > 0) first = p.begin;
  if (n < kRadixFrom || first == nullptr) {
    Gather(parts, out);
    return SortRun(out, scratch, n);
  }
  std::vector<unsigned> varying(threads, 0);
  platform::RunParts(threads, [&](unsigned t) {
    varying[t] = DigitsDiffering(parts[t].begin, parts[t].size, *first);
  });
  unsigned digits = 0;
  for (unsigned v : varying) digits |= v;
  if (digits == 0) return Gather(parts, out);
  const unsigned top = TopDigit(digits);
  std::vector<std::array<size_t, 256>> counts(threads);
  platform::RunParts(threads, [&](unsigned t) {
    std::array<size_t, 256>& c = counts[t];
    c.fill(0);
    for (size_t i = 0; i < parts[t].size; ++i) ++c[DigitOf(parts[t].begin[i], top)];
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
  platform::RunParts(threads, [&](unsigned t) {
    std::array<size_t, 256>& next = counts[t];
    const Entry* a = parts[t].begin;
    for (size_t i = 0; i < parts[t].size; ++i) out[next[DigitOf(a[i], top)]++] = a[i];
  });
  std::atomic<size_t> bucket{0};
  const unsigned below = digits & ((1u << top) - 1);
  platform::RunParts(threads, [&](unsigned) {
    for (size_t b; (b = bucket.fetch_add(1)) < 256;)
      if (start[b + 1] - start[b] > 1)
        MsdSort(out + start[b], scratch + start[b], start[b + 1] - start[b], below);
  });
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
      SortRun(a + i, scratch + i, j - i);  // the parts are refined side by side
      Refine(a + i, scratch + i, j - i, keys, length, next + 8);
    }
    i = j;
  }
}

// One scan's entries: part t's in its own stretch of one mapping, from
// base[t], room for as many as its pages can hold (at most all the records):
// a stretch's pages that no entry reaches take no memory. An entry's index
// is its place in that mapping, so index order is still scan order. Keys of
// more than sixteen bytes are also kept whole, at their entries' indexes.
struct ScannedEntries {
  std::vector<size_t> base{0};
  std::vector<size_t> counts;
  MappedArray<char> keys;
  MappedArray<Entry> entries;
  size_t count = 0;
};

// Scans the records of the pages between bounds (one part a thread) into
// scan. 0, or the scan's status; 2 when a part holds more records than its
// pages can, or the file more than the open counted (it changed under the
// reader).
int16_t ScanEntries(Reader& reader, const engine::KeyDef& key, const std::vector<uint32_t>& bounds,
                    ScannedEntries& scan) {
  const size_t n = key.length;
  const bool longKeys = n > 16;
  const size_t capacity = reader.layout().recordCount;
  const auto parts = static_cast<unsigned>(bounds.size() - 1);
  for (unsigned t = 0; t < parts; ++t)
    scan.base.push_back(
        scan.base.back() +
        std::min<size_t>(capacity, size_t{bounds[t + 1] - bounds[t]} * reader.SlotsPerPage()));
  const size_t room = scan.base.back();
  scan.keys = MappedArray<char>(longKeys ? room * n : 0);
  scan.entries = MappedArray<Entry>(room);
  // A part's count and the bytes of its last key, zero past the key.
  struct alignas(64) Scanned {
    size_t count = 0;
    bool more = false;
    std::array<char, engine::kMaxKeyLength + 16> bytes{};
  };
  std::vector<Scanned> scanned(parts);
  const int16_t status =
      reader.ScanParts(bounds, [&](unsigned part, uint32_t address, const uint8_t* record) {
        Scanned& s = scanned[part];
        char* bytes = s.bytes.data();
        if (!engine::EncodeRecordKey(key, reinterpret_cast<const char*>(record), bytes)) return;
        if (s.count == scan.base[part + 1] - scan.base[part]) {
          s.more = true;
          return;
        }
        const size_t at = scan.base[part] + s.count++;
        if (longKeys) std::memcpy(scan.keys.data() + at * n, bytes, n);
        scan.entries.data()[at] = {LoadWord(bytes), LoadWord(bytes + 8), static_cast<uint32_t>(at),
                                   address};
      });
  if (status != 0) return status;
  for (const Scanned& s : scanned) {
    if (s.more) return status::kIoError;
    scan.counts.push_back(s.count);
    scan.count += s.count;
  }
  return scan.count > capacity ? status::kIoError : 0;
}

// Runs of equal first sixteen bytes in sorted[0 .. count), refined on the
// rest of their long keys: cut at run boundaries into parts refined side by
// side.
void RefineLongKeys(Entry* sorted, Entry* spare, size_t count, unsigned parts, const char* keys,
                    size_t n) {
  std::vector<size_t> cuts{0};
  for (unsigned t = 1; t < parts; ++t) {
    size_t at = std::max(cuts.back(), count * t / parts);
    while (at > 0 && at < count && SameBytes(sorted[at], sorted[at - 1])) ++at;
    cuts.push_back(at);
  }
  cuts.push_back(count);
  platform::RunParts(parts, [&](unsigned t) {
    Refine(sorted + cuts[t], spare + cuts[t], cuts[t + 1] - cuts[t], keys, n, 16);
  });
}

// The keys of n bytes laid out in the order of sorted[0 .. count) in out,
// and their addresses: copied from longKeys when the keys are longer than
// sixteen bytes, else from the entries themselves, sixteen bytes stored at a
// time (a short key's run over the start of the next ones, which are written
// later; those that would reach past a thread's last key exactly: the next
// thread writes there).
void LayOutKeys(const Entry* sorted, size_t count, unsigned parts, const char* longKeys, size_t n,
                char* out, uint32_t* addresses) {
  platform::RunParts(parts, [&](unsigned t) {
    const size_t begin = count * t / parts, end = count * (t + 1) / parts;
    for (size_t i = begin; i < end; ++i) {
      if (longKeys != nullptr) {
        std::memcpy(out + i * n, longKeys + size_t{sorted[i].index} * n, n);
      } else {
        const uint64_t words[2] = {__builtin_bswap64(sorted[i].high),
                                   __builtin_bswap64(sorted[i].low)};
        if (i * n + 16 <= end * n)
          std::memcpy(out + i * n, words, 16);
        else
          std::memcpy(out + i * n, words, n);
      }
      addresses[i] = sorted[i].address;
    }
  });
}

}  // namespace

int16_t KeyOrder::Build(Reader& reader, const engine::KeyDef& key, size_t parallelFrom) {
  length_ = key.length;
  size_ = 0;
  const size_t n = length_;
  // Keys of up to sixteen bytes travel whole in their entries; longer ones
  // are also kept in scan order for the bytes after the sixteenth.
  const bool longKeys = n > 16;
  // One part of the pages a scanning thread.
  const std::vector<uint32_t> bounds =
      reader.SplitPages(ThreadsFor(reader.layout().recordCount, parallelFrom));
  const auto parts = static_cast<unsigned>(bounds.size() - 1);
  ScannedEntries scan;
  if (const int16_t status = ScanEntries(reader, key, bounds, scan); status != 0) return status;
  const size_t count = scan.count;
  // Sorted by the first sixteen key bytes, equal ones in index order; then
  // runs of equal ones by the next eight, and so on. One part is sorted
  // where it lies; several go from their stretches to one array, and the
  // stretches' memory then serves as the sort's scratch.
  MappedArray<Entry> gathered(parts > 1 ? count : 0);
  MappedArray<Entry> scratch(parts > 1 ? 0 : count);
  Entry* sorted = parts > 1 ? gathered.data() : scan.entries.data();
  Entry* spare = parts > 1 ? scan.entries.data() : scratch.data();
  if (parts > 1) {
    std::vector<Part> split;
    for (unsigned t = 0; t < parts; ++t)
      split.push_back({scan.entries.data() + scan.base[t], scan.counts[t]});
    SortParts(split, sorted, spare, count);
  } else {
    SortRun(sorted, spare, count);
  }
  if (longKeys) RefineLongKeys(sorted, spare, count, parts, scan.keys.data(), n);
  keys_ = MappedArray<char>(count * n + 16);
  addresses_ = MappedArray<uint32_t>(count);
  LayOutKeys(sorted, count, parts, longKeys ? scan.keys.data() : nullptr, n, keys_.data(),
             addresses_.data());
  size_ = count;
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
    if (addresses_.data()[mid] < address)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < size() && addresses_.data()[lo] == address && Compare(lo, keyBytes) == 0 ? lo
                                                                                       : size();
}

}  // namespace hv::genuine
