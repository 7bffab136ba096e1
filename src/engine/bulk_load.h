// Many records into one of the engine's own files at once, for hvtool's load,
// convert and demo: the result is the file the same inserts one by one
// would give (the same addresses, key orders, counts and refusals), built the
// way a database is loaded rather than the way it is kept.
//
// Add() writes each record with its encoded keys to a staging table in a
// temporary file: an append, whatever the key order. Finish() moves the
// records into the file sorted by key 0 (so the clustered table grows at its
// end), then fills each other key's table from the staging table sorted by
// that key, and rebuilds the address index after the rows when the load at
// least doubles the file. A larger page cache is used during the load only:
// the loader's connection is its own and ends with it. Memory stays flat
// whatever the number of records; the sorts spill to temporary files.
//
// All or nothing: everything happens in one transaction of the file, which
// commits at the end of Finish(); a loader destroyed before (or a Finish()
// that fails) leaves the file as it was. A record that one-by-one inserting
// would refuse because its key is there already (status 5) fails Finish(),
// and refusedTag() names that record: the first one in the order added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hv::engine {

class BulkLoad {
 public:
  BulkLoad();
  ~BulkLoad();
  BulkLoad(const BulkLoad&) = delete;
  BulkLoad& operator=(const BulkLoad&) = delete;

  // Opens the engine's file at path and begins the load: 0, or 30 (not one
  // of the engine's files), 46 (read-only), 85 (locked), 2.
  int16_t Begin(const std::string& path, int busyTimeoutMs = 5000);
  // Stages one record; tag is the caller's name for it (a line number, a
  // record number), given back by refusedTag(). 22 when its length does not
  // suit the file, 18 when the file has no address left for it.
  int16_t Add(const char* record, size_t length, int64_t tag);
  // Puts every staged record in and commits. 5 with refusedTag() set when a
  // key that allows no duplicates would be repeated; 18, 2 on I/O failures.
  int16_t Finish();

  // From here on Finish() sets apart, instead of failing, every staged
  // record that repeats the value of a key without duplicates of an
  // earlier staged one (in the order added, key by key from key 0): each is
  // handed to `apart` (its tag, its bytes, the key) and left out of the
  // file. A repeat of a record the file held before the load still fails.
  using SetApart = std::function<void(int64_t tag, const std::string& record, size_t key)>;
  void SetApartRepeats(SetApart apart) { apart_ = std::move(apart); }

  int64_t refusedTag() const { return refusedTag_; }
  // The records staged so far.
  uint64_t added() const { return added_; }

  struct State;

 private:
  int16_t SetApartStaged();

  std::unique_ptr<State> state_;
  SetApart apart_;
  int64_t refusedTag_ = 0;
  uint64_t added_ = 0;
};

}  // namespace hv::engine
