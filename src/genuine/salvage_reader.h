// The salvage reader: every record of a damaged genuine record-manager file
// (5.x, 6.0, 6.1) that can be checked, read without trusting the file as a
// whole.
//
// Where Reader refuses a file at its first contradiction, the salvage reader
// takes each data page by itself and names what it cannot use:
// - the control record: the copy with the higher usage count; when one copy
//   is damaged, the other; when both are (or the only 5.x copy is), the page
//   size from the pages themselves and the records and keys from the
//   definition given;
// - the pages (6.x): each pair of page allocation tables that is sound; for
//   a pair that is not, the pages it covers are found by their headers, and
//   of two pages with one logical number (a page and its shadow copy) the one
//   with the higher usage count is taken;
// - a data page whose header does not carry its page number, or that lies
//   past the end of the file, is skipped and named by its file offset;
// - a record a check fails on (all 0xFF, a duplicate-key link outside the
//   file, a 5.x slot that looks deleted but is not on the deleted-record
//   chain) is in doubt: left out unless asked for, and named;
// - a record whose variable part's chain is broken keeps its fixed part and
//   is named.
// Records are handed over in physical order. Every read is a pread of the
// file checked against its size; the file is never written or locked.
// Memory grows with the file's pages, not its records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/file_layout.h"
#include "genuine/layout.h"

namespace hv::genuine {

// A place in the damaged file (a file offset) and what is wrong there.
struct DamagedPlace {
  uint64_t offset = 0;
  std::string why;
  uint64_t pages = 1;  // skipped pages: how many from here (a tail cut off)
};

struct SalvageFindings {
  // What was found of the control record and the page tables.
  std::vector<std::string> notes;
  // The record count of a readable control record, and whether that copy
  // is the current one (an older copy may give an older count).
  bool countKnown = false;
  bool countCurrent = false;
  uint32_t claimedRecords = 0;
  uint64_t dataPages = 0;  // data pages read
  std::vector<DamagedPlace> skippedPages;
  std::vector<DamagedPlace> brokenChains;  // kept with their fixed part only
  std::vector<DamagedPlace> doubtful;      // kept only with keepDoubtful
  uint64_t records = 0;                    // records handed over
};

struct SalvageOptions {
  // The layout of the file's definition, for when no control record can be
  // read; null when none was given.
  const engine::FileLayout* definition = nullptr;
  bool keepDoubtful = false;
};

class SalvageReader {
 public:
  SalvageReader() = default;
  ~SalvageReader();
  SalvageReader(const SalvageReader&) = delete;
  SalvageReader& operator=(const SalvageReader&) = delete;

  // Finds the control record and the data pages. 0, or a status with
  // message(): 12 missing, 30 a file this reader cannot read (not genuine,
  // a kind it refuses), 2 nothing of it can be read.
  int16_t Open(const std::string& path, const SalvageOptions& options);

  // Calls visit(offset, record) for every record it takes, in physical
  // order: the slot's file offset and the record's bytes (fixed part and
  // variable part), valid during the call.
  using Visitor = std::function<void(uint64_t offset, const std::string& record)>;
  void Read(const Visitor& visit);

  const Layout& layout() const { return layout_; }
  // The records and keys of the new file.
  const engine::FileLayout& target() const { return target_; }
  const SalvageFindings& findings() const { return findings_; }
  // The physical numbers of the data pages it reads, in order.
  std::vector<uint32_t> DataPages() const;
  const std::string& message() const { return message_; }

 private:
  struct ControlCopy;
  int16_t Fail(int16_t status, std::string text);
  bool ReadAt(uint64_t offset, void* out, size_t size) const;
  // The control record, or the structure from the pages and the definition.
  int16_t FindControlRecord();
  ControlCopy ReadCopy(uint64_t offset, size_t size, Format format) const;
  ControlCopy FindSecondCopy() const;
  int16_t UseCopy(const ControlCopy& copy, bool onlyCopy);
  int16_t FromStructure();
  uint32_t TableUsage(uint16_t pageSize) const;
  // Where the pages are.
  void FindPages6();
  bool UseTable(const uint8_t* table, uint32_t firstLogical);
  void FindByHeaders(const std::vector<uint32_t>& ranges);
  void FindPages5();
  void ReadDeletedChain();
  int16_t ReadCollations();
  int16_t MakeTarget();
  // The records.
  void ReadPage(uint32_t physical, const Visitor& visit);
  std::string Doubt(const uint8_t* slot) const;
  bool LooksDeleted(const uint8_t* slot) const;
  bool IsSlotAddress(uint64_t address) const;
  void Skip(uint32_t physical, std::string why);
  const uint8_t* CachedPage(uint32_t physical);
  friend struct SalvagePages;

  SalvageOptions options_;
  int fd_ = -1;
  uint64_t size_ = 0;
  uint32_t pages_ = 0;  // whole physical pages in the file
  Layout layout_;
  engine::FileLayout target_;
  SalvageFindings findings_;
  std::string message_;
  uint32_t controlUsage_ = 0;    // usage count of the copy used (6.x)
  uint32_t duplicateLinks_ = 0;  // 4-byte links after the record: 2 per key with duplicates
  uint64_t claimedSize_ = 0;     // the size the control record's page count gives
  bool fromDefinition_ = false;
  bool chainKnown_ = false;  // 5.x: the deleted-record chain was read to its end
  // Per physical page: 'D' data, 'V' variable, 'A' collating sequence,
  // 'O' another page that carries its number, 'X' skipped, 0 none.
  std::vector<uint8_t> kind_;
  std::vector<uint32_t> logicalOf_;   // 6.x: per physical page
  std::vector<uint32_t> physicalOf_;  // 6.x: per logical page, 0 none
  std::vector<uint32_t> deleted_;     // 5.x: slot addresses, sorted
  std::vector<uint8_t> page_;         // the data page being read
  std::vector<uint8_t> cached_;       // one variable page
  uint32_t cachedAt_ = 0;             // 0: none
  std::string record_;
};

}  // namespace hv::genuine
