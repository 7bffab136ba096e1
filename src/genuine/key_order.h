// The order of one key path over the records of a genuine file.
//
// Built from one scan of the file: each record's order-preserving key bytes
// (the engine's key codec, so that genuine and engine files sort alike) and
// its address, sorted by key bytes and then by address, so records with
// equal keys come in physical order. Records the key leaves out (null keys)
// have no place. The entries are the only memory kept per record. A large
// file's entries are sorted by several threads.
//
// Below a few million records one thread builds the order as fast: the scan
// of the file (one thread) is most of the work, and the radix sort takes
// little of it. Measured on 1,000,000 records, four threads saved no time
// and took 60% more processor time; on 4,000,000, they saved 10 to 15% of
// the time for 50% more processor time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/key_codec.h"
#include "genuine/reader.h"

namespace hv::genuine {

class KeyOrder {
 public:
  // Files of at least this many records are sorted by up to four threads.
  static constexpr size_t kParallelFrom = size_t{1} << 21;

  // Scans the reader's records. 0, or the scan's status. parallelFrom:
  // where several threads begin to sort (the tests ask for smaller files).
  int16_t Build(Reader& reader, const engine::KeyDef& key, size_t parallelFrom = kParallelFrom);

  size_t size() const { return addresses_.size(); }
  uint32_t address(size_t i) const { return addresses_[i]; }
  // The addresses in order, size() of them.
  const uint32_t* addresses() const { return addresses_.data(); }
  const char* key(size_t i) const { return keys_.data() + i * length_; }

  // First entry whose key bytes are at least (LowerBound) or above
  // (UpperBound) the given ones; size() when none.
  size_t LowerBound(const std::string& keyBytes) const;
  size_t UpperBound(const std::string& keyBytes) const;
  // The entry of the record at address with these key bytes; size() when none.
  size_t Find(const std::string& keyBytes, uint32_t address) const;

 private:
  int Compare(size_t i, const std::string& keyBytes) const;

  size_t length_ = 0;
  std::vector<char> keys_;
  std::vector<uint32_t> addresses_;
};

}  // namespace hv::genuine
