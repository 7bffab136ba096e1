// Deterministic numbers for the demo data.
//
// Every record draws from a generator of its own, seeded by the run's seed,
// a stream number per kind of record and the record's index, so a record can
// be made without making the ones before it, and facts shared by several
// files (an invoice's lines, an account's rate class) come out the same
// wherever they are made. splitmix64 gives the same numbers on every
// platform, which the standard library's distributions do not promise.
#pragma once

#include <cstdint>
#include <iterator>

namespace hv::tool {

class DemoRandom {
 public:
  DemoRandom(uint64_t seed, uint64_t stream, uint64_t index)
      : state_(seed * 0x9E3779B97F4A7C15ULL ^ (stream + 1) * 0xBF58476D1CE4E5B9ULL ^
               (index + 1) * 0x94D049BB133111EBULL) {
    Next();
  }

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // 0 to n - 1; n from 1 to 2^32.
  int64_t Below(int64_t n) {
    return static_cast<int64_t>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32);
  }
  // lo to hi, both included.
  int64_t Between(int64_t lo, int64_t hi) { return lo + Below(hi - lo + 1); }
  bool Percent(int percent) { return Below(100) < percent; }

  // One of the items of an array or span, each as likely.
  template <typename Items>
  const auto& Pick(const Items& items) {
    return items[static_cast<size_t>(Below(static_cast<int64_t>(std::size(items))))];
  }

 private:
  uint64_t state_;
};

// The streams: one per kind of fact.
namespace stream {
inline constexpr uint64_t kProperty = 1, kCustomer = 2, kAccount = 3, kAccountRate = 4, kMeter = 5,
                          kInvoice = 6, kGeneralLedger = 7, kRate = 8, kRateStep = 9, kHistory = 10,
                          kInvoiceRate = 11, kRateLabel = 12, kRateClass = 13, kAccountClass = 14;
}  // namespace stream

}  // namespace hv::tool
