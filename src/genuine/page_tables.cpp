// Where the pages of a genuine file are: the page allocation tables of 6.x
// files, the data pages and the deleted-record chain of 5.x files, and the
// collating sequences of both.
#include <algorithm>
#include <cstring>

#include "genuine/bytes.h"
#include "genuine/reader.h"
#include "platform/executor.h"
#include "platform/record_codes.h"

namespace hv::genuine {
namespace {

// The first pair of page allocation tables follows the two control records;
// each pair covers pageSize / 4 - 2 logical pages and the next pair lies
// pageSize / 4 physical pages further on.
constexpr uint32_t kFirstTable = 2;

std::string TrimmedName(const uint8_t* p, size_t n) {
  std::string name(reinterpret_cast<const char*>(p), n);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  return name;
}

bool ValidType(uint8_t type, int16_t keys) {
  return type == 'A' || type == 'D' || type == 'V' || type == 'E' ||
         (type >= 0x80 && type < 0x80 + keys);
}

}  // namespace

int16_t Reader::ReadPageTables() {
  const uint32_t spacing = layout_.pageSize / 4u;
  const uint32_t perTable = spacing - 2;
  if (physicalPages_ < kFirstTable + 2) return Damaged("it has no page allocation table");
  kind_.assign(physicalPages_, 0);
  logicalOf_.assign(physicalPages_, 0);
  physicalOf_.clear();
  for (uint32_t first = kFirstTable, logical = 1; first < physicalPages_;
       first += spacing, logical += perTable)
    if (int16_t st = ReadPageTable(first, logical)) return st;
  return status::kOk;
}

int16_t Reader::ReadPageTable(uint32_t first, uint32_t firstLogical) {
  const uint32_t pageSize = layout_.pageSize;
  const uint32_t spacing = pageSize / 4u;
  if (first + 1 >= physicalPages_)
    return Damaged("its page allocation table at page " + std::to_string(first) + " is cut short");
  std::vector<uint8_t> copies(size_t{2} * pageSize);
  if (!ReadAt(uint64_t{first} * pageSize, copies.data(), copies.size()))
    return Damaged("cannot read its page allocation table");
  const uint8_t* a = copies.data();
  const uint8_t* b = a + pageSize;
  const bool aValid = a[0] == 'P' && a[1] == 'P', bValid = b[0] == 'P' && b[1] == 'P';
  if (!aValid && !bValid)
    return Damaged("no page allocation table at page " + std::to_string(first));
  if (aValid && bValid && ReadLE32(a + 4) == ReadLE32(b + 4) && std::memcmp(a, b, pageSize) != 0)
    return Damaged("its page allocation tables at page " + std::to_string(first) +
                   " have the same usage count");
  const uint8_t* table = !bValid || (aValid && ReadLE32(a + 4) >= ReadLE32(b + 4)) ? a : b;
  const uint32_t perTable = spacing - 2;
  for (uint32_t n = 1; n <= perTable; ++n) {
    const uint8_t* e = table + size_t{4} * n + 4;
    const uint8_t type = e[1];
    if (type == 0) continue;  // free, or a shadow copy
    const uint32_t physical = (static_cast<uint32_t>(e[0]) << 16) | ReadLE16(e + 2);
    const uint32_t logical = firstLogical + n - 1;
    if (!ValidType(type, layout_.keyCount))
      return Damaged("its page table gives logical page " + std::to_string(logical) +
                     " an unknown type");
    const bool tablePage = physical >= kFirstTable && (physical - kFirstTable) % spacing < 2;
    if (physical < kFirstTable || tablePage || physical >= physicalPages_)
      return Damaged("its page table puts logical page " + std::to_string(logical) +
                     " at impossible page " + std::to_string(physical));
    if (kind_[physical] != 0)
      return Damaged("its page table puts two logical pages at page " + std::to_string(physical));
    kind_[physical] = type;
    logicalOf_[physical] = logical;
    if (physicalOf_.size() <= logical) physicalOf_.resize(logical + 1, 0);
    physicalOf_[logical] = physical;
  }
  return status::kOk;
}

int16_t Reader::FindDataPages() {
  // 5.x: logical pages are physical pages; the high bit of byte 5 of a
  // page's header marks a data page.
  const uint32_t pageSize = layout_.pageSize;
  const uint32_t pages = layout_.pageCount;
  kind_.assign(physicalPages_, 0);
  if (mapUsable_) {
    // Mapped, only the byte that tells is read of each page, in guarded
    // regions of up to four threads, each its own range of pages (a page
    // each is mostly cache and TLB misses and first touches). On a fault the
    // pages are read again below (with pread, as the mapping is left),
    // which names the page that fails.
    const uint8_t* map = mapping_.begin();
    uint8_t* kind = kind_.data();
    const unsigned parts = PartsFor(pages);
    std::vector<char> faulted(parts, 0);
    auto mark = [&](unsigned t) {
      const uint32_t first =
          std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{pages} * t / parts));
      const auto end = static_cast<uint32_t>(uint64_t{pages} * (t + 1) / parts);
      auto body = [map, kind, first, end, pageSize] {
        for (uint32_t p = first; p < end; ++p)
          if (map[uint64_t{p} * pageSize + 5] & 0x80) kind[p] = 'D';
      };
      faulted[t] = !mapping_.Run(body);
    };
    platform::RunParts(parts, mark);
    if (std::find(faulted.begin(), faulted.end(), 1) == faulted.end()) return status::kOk;
    StopMapping();
    kind_.assign(physicalPages_, 0);
  }
  const uint32_t perChunk = std::max<uint32_t>(1, 65536 / pageSize);
  for (uint32_t p = 1; p < pages; p += perChunk) {
    const uint32_t run = std::min(perChunk, pages - p);
    const uint8_t* bytes = At(uint64_t{p} * pageSize, size_t{run} * pageSize, chunk_);
    if (bytes == nullptr) return Damaged("cannot read page " + std::to_string(p));
    for (uint32_t i = 0; i < run; ++i) {
      const uint8_t* page = bytes + size_t{i} * pageSize;
      if (page[5] & 0x80) kind_[p + i] = 'D';
    }
  }
  return status::kOk;
}

int16_t Reader::ReadDeletedChain() {
  deleted_.clear();
  uint64_t slots = 0;
  const uint32_t perPage = (layout_.pageSize - 6u) / layout_.physicalLength;
  for (uint8_t k : kind_)
    if (k == 'D') slots += perPage;
  for (uint32_t at = layout_.firstDeleted; at != 0xFFFFFFFF;) {
    if (!IsSlotAddress(at))
      return Damaged("its deleted-record chain points outside the data pages");
    if (deleted_.size() >= slots) return Damaged("its deleted-record chain does not end");
    deleted_.push_back(at);
    uint8_t next[4];
    if (!ReadAt(at, next, sizeof next)) return Damaged("cannot read its deleted-record chain");
    at = SwappedLong(next);
  }
  std::sort(deleted_.begin(), deleted_.end());
  if (std::adjacent_find(deleted_.begin(), deleted_.end()) != deleted_.end())
    return Damaged("its deleted-record chain runs in a circle");
  return status::kOk;
}

bool ParseCollationPage(const uint8_t* page, Format format, uint32_t number, Collation& out) {
  // Header (7 bytes) ending in 0xAC, an 8-byte name, the 256-byte table.
  const bool v6 = format == Format::kV6;
  if (page[6] != 0xAC || (v6 ? page[1] != 'A' || HeaderPageNumber(page) != number
                             : SwappedLong(page) != number || page[4] != 0 || page[5] != 0))
    return false;
  out.name = TrimmedName(page + 7, 8);
  std::memcpy(out.table.data(), page + 15, out.table.size());
  return true;
}

int16_t Reader::ReadCollation(uint32_t physical, uint32_t logical) {
  const uint8_t* page = Page(physical);
  Collation c;
  if (page == nullptr || !ParseCollationPage(page, layout_.format, logical, c))
    return Damaged("its collating sequence page " + std::to_string(physical) + " is not one");
  layout_.collations.push_back(std::move(c));
  return status::kOk;
}

int16_t Reader::ReadCollations() {
  layout_.collations.clear();
  if (layout_.format == Format::kV6) {
    for (uint32_t logical = 1; logical < physicalOf_.size(); ++logical) {
      const uint32_t physical = physicalOf_[logical];
      if (physical != 0 && kind_[physical] == 'A')
        if (int16_t st = ReadCollation(physical, logical)) return st;
    }
  } else if (layout_.UsesCollation()) {
    if (layout_.pageCount < 2 || kind_[1] == 'D')
      return Damaged("it has no collating sequence page");
    if (int16_t st = ReadCollation(1, 1)) return st;
  }
  const auto count = static_cast<uint16_t>(layout_.collations.size());
  for (KeySegment& s : layout_.segments) {
    if (!(s.flags & kKeyAlternate)) continue;
    // 6.x numbers the sequences from 1; 5.x files hold one.
    uint16_t n = layout_.format == Format::kV6 ? s.collationNumber : 1;
    if (n == 0 && count == 1) n = 1;
    if (n == 0 || n > count)
      return Damaged("key " + std::to_string(s.key) +
                     " names a collating sequence the file does not hold");
    s.collation = static_cast<int16_t>(n - 1);
  }
  return status::kOk;
}

}  // namespace hv::genuine
