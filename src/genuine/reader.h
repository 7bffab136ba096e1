// A reader of genuine record-manager files (5.x, 6.0 and 6.1), read-only.
//
// Open checks the whole file before it answers: the current control record,
// the current page allocation tables (6.x), the data pages, the deleted-record
// chain (5.x), the collating sequences and the record count. Every length and
// offset taken from the file is checked against the file, so a damaged file
// gives a status and a text (message()), never a crash, a hang or a huge
// allocation.
//
// The file is mapped into memory and records are copied out of it when asked
// for; nothing per record is kept in memory. A mapped file cut short by
// another program would kill the process (SIGBUS) at the next read of a page
// past its new end, so every read of the mapping is guarded
// (platform/guarded_map.h): a copy into the reader's own buffers or, for a
// fixed-length record, the caller's; a fault there makes that read fail
// with damage (status 2), as a pread finding the new end does, and the
// reader reads with pread from then on. The open and the key order read a
// large file's pages on several threads, each its own range (ScanParts). Where the file can be
// leased (nobody has it open for writing, it is this process's to lease and
// its file system has leases) the reader also holds a read lease, which
// tells it that another program wants to write or cut the file: that
// program's open or truncate waits (up to the system's lease break time,
// 45 s by default) until this reader lets go. The reader asks whether its
// lease is being broken at each of its calls, at most every 4,096 calls or
// 50 ms, and when it is, reads with pread from then on and gives the lease
// up. Where the file cannot be mapped every read goes through pread.
//
// A record's address is the file offset of its slot: a positive 32-bit value
// that finds the record again. Scan visits the live records in physical
// order, which is the order of their addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "genuine/bytes.h"
#include "genuine/layout.h"
#include "genuine/variable_part.h"
#include "platform/guarded_map.h"

namespace hv::genuine {

class Reader {
 public:
  Reader() = default;
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Opens and checks the file. 0, or a status with message() saying why:
  // 12 missing, 30 not a file this reader can read, 2 damaged.
  int16_t Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  const Layout& layout() const { return layout_; }
  // How the file is read: through its mapping (guarded copies), and with a
  // read lease besides; with pread when not mapped.
  bool mapped() const { return mapUsable_; }
  bool leased() const { return leased_; }
  // Why the last call failed (empty after a success).
  const std::string& message() const { return message_; }

  // Calls visit(address, record) for every live record in physical order;
  // `record` points at its fixed part and is valid during the call only.
  using Visitor = std::function<void(uint32_t address, const uint8_t* record)>;
  int16_t Scan(const Visitor& visit);

  // The physical pages cut into `parts` ranges holding about as many data
  // pages each: part t is pages [bounds[t], bounds[t + 1]), parts + 1 bounds.
  std::vector<uint32_t> SplitPages(unsigned parts) const;
  // Scan with the ranges of SplitPages read side by side, part 0 on this
  // thread and each other part on a thread of its own: visit(part, address,
  // record) sees each part's records in physical order on that part's
  // thread. The answer and message are Scan's: a failure is the first in
  // physical order, and a fault in the mapping, on whichever thread, leaves
  // the mapping (on this thread, after the parts are done). The reader's
  // own state is touched on this thread only.
  using PartVisitor = std::function<void(unsigned part, uint32_t address, const uint8_t* record)>;
  int16_t ScanParts(const std::vector<uint32_t>& bounds, const PartVisitor& visit);
  // Records a data page can hold.
  uint32_t SlotsPerPage() const { return (layout_.pageSize - 6u) / layout_.physicalLength; }

  // The record at `address`: its fixed part, then as much of its variable part
  // as fits `capacity`; `length` says how many bytes were written. 22 when not
  // even the fixed part fits, 43 when no live record has that address.
  int16_t Read(uint32_t address, uint8_t* out, size_t capacity, size_t& length);
  // Asks for every cache line of the slots at these addresses ahead of
  // their reads (a prefetch of each, nothing waiting on them), so that
  // their cache and TLB misses overlap: a walk in key order names the
  // records it will read next, which lie anywhere in the file. A prefetch
  // is faster here than a load of a byte of each line, which waits for
  // every miss before the walk goes on. Does nothing when the file is not
  // mapped;
  // addresses outside the file are passed over; a prefetch never faults,
  // so a file cut short is found by the read of that record.
  void Touch(const uint32_t* addresses, size_t count);
  // The whole record, fixed and variable parts.
  int16_t ReadWhole(uint32_t address, std::string& out);

 private:
  int16_t Fail(int16_t status, std::string text);
  int16_t Damaged(const std::string& text) {
    return Fail(status::kIoError, "damaged genuine file: " + text);
  }
  // Copies size bytes at offset out of the mapping (a guarded copy) or with
  // pread; false when they lie outside the file or cannot be read.
  bool ReadAt(uint64_t offset, void* out, size_t size);
  // ReadAt from the mapping when `mapped` (else with pread) that leaves the
  // reader as it is, for any thread: kFaulted when the mapping faulted.
  enum class Copied { kDone, kOutside, kFailed, kFaulted };
  Copied CopyOut(uint64_t offset, void* out, size_t size, bool mapped) const;
  // Called on entering each call that reads: asks (now and then) whether
  // another program waits to write the file, and if so stops reading the
  // mapping and gives up the lease.
  void CheckLease();
  void StopMapping();
  // size bytes at offset read into buffer (sized here, outside any guarded
  // copy); null when they lie outside the file or cannot be read.
  const uint8_t* At(uint64_t offset, size_t size, std::vector<uint8_t>& buffer);
  const uint8_t* Page(uint32_t physical);

  int16_t ReadControlRecord(const uint8_t* head, size_t headSize, Format format);
  int16_t ReadPageTables();
  int16_t ReadPageTable(uint32_t first, uint32_t firstLogical);
  int16_t FindDataPages();
  int16_t ReadDeletedChain();
  int16_t ReadCollations();
  int16_t ReadCollation(uint32_t physical, uint32_t logical);
  int16_t CountRecords();
  // How many threads the open shares this many pages out to.
  static unsigned PartsFor(size_t pages);

  bool IsSlotAddress(uint32_t address) const;
  bool IsDeleted(uint32_t address) const;
  int16_t ReadSlot(uint32_t address);
  // Read of a fixed-length record that fits, straight out of the mapping
  // into `out`: the read's status, or none when it cannot be read so (not
  // mapped, variable records, a buffer too short), with nothing done.
  std::optional<int16_t> ReadMapped(uint32_t address, uint8_t* out, size_t capacity,
                                    size_t& length);
  int16_t ReadVariable(const uint8_t* slot, VariableSink& sink);
  // A scan of pages [first, end) as Scan does it: on the reader's own
  // thread (onCaller: the lease checked as it goes, a fault leaves the
  // mapping) or on any thread (the mapping read when `mapped`, the reader
  // left as it is, a fault told in `faulted`). 0, or the status with the
  // text in `why`.
  template <class Visit>
  int16_t ScanRange(uint32_t first, uint32_t end, bool onCaller, bool mapped,
                    std::vector<uint8_t>& chunk, const Visit& visit, std::string& why,
                    bool& faulted);
  template <class Visit>
  int16_t ScanPage(uint32_t physical, const uint8_t* page, size_t& nextDeleted, const Visit& visit,
                   std::string& why) const;

  int fd_ = -1;
  uint64_t fileSize_ = 0;
  platform::GuardedMap mapping_;  // the whole file, when mapped
  bool mapUsable_ = false;        // mapped, no fault and no lease break seen
  bool leased_ = false;           // mapUsable_ and a read lease held
  uint32_t callsSinceCheck_ = 0;
  int64_t checkedAtMs_ = 0;  // coarse monotonic clock
  uint32_t physicalPages_ = 0;
  Layout layout_;
  Divider byPage_, bySlot_;  // the page size, the slot size
  std::string message_;
  // Per physical page: the page type of the current tables ('D' data, 'V'
  // variable, 'A' collating sequence, 0x80 + key index, 0 none).
  std::vector<uint8_t> kind_;
  std::vector<uint32_t> logicalOf_;   // 6.x: per physical page
  std::vector<uint32_t> physicalOf_;  // 6.x: per logical page, 0 none
  std::vector<uint32_t> deleted_;     // 5.x: slot addresses, sorted
  std::vector<uint8_t> slot_;         // the slot last read by ReadSlot
  const uint8_t* slotAt_ = nullptr;   // where that slot's bytes are
  std::vector<uint8_t> page_;         // one cached page
  uint32_t cachedPage_ = 0;           // 0: none (page 0 is never cached)
  std::vector<uint8_t> chunk_;        // consecutive data pages of a scan
};

}  // namespace hv::genuine
