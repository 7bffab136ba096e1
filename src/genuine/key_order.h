// The order of one key path over the records of a genuine file.
//
// Built from one scan of the file: each record's order-preserving key bytes
// (the engine's key codec, so that genuine and engine files sort alike) and
// its address, sorted by key bytes and then by address, so records with
// equal keys come in physical order. Records the key leaves out (null keys)
// have no place. The entries are the only memory kept per record.
//
// A file of many records is scanned by up to four threads, each a range of
// its pages, and the first split of the radix sort takes each thread's
// entries where they lie; the runs it splits into are then sorted side by
// side. A smaller file is built on one thread, which is as fast there
// (kParallelFrom; hvbench's GenuineBuildKey0 times the build).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/key_codec.h"
#include "genuine/mapped_array.h"
#include "genuine/reader.h"

namespace hv::genuine {

class KeyOrder {
 public:
  // Files of at least this many records are scanned and sorted by up to
  // four threads.
  static constexpr size_t kParallelFrom = size_t{1} << 17;  // 131,072

  // Scans the reader's records. 0, or the scan's status (2 also when the
  // file holds more records than the open counted). parallelFrom: where
  // several threads begin (the tests ask for smaller files).
  int16_t Build(Reader& reader, const engine::KeyDef& key, size_t parallelFrom = kParallelFrom);

  size_t size() const { return size_; }
  uint32_t address(size_t i) const { return addresses_.data()[i]; }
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
  size_t size_ = 0;
  MappedArray<char> keys_;  // size_ keys of length_ bytes, and 16 bytes more
  MappedArray<uint32_t> addresses_;
};

}  // namespace hv::genuine
