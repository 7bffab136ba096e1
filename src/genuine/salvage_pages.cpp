// Where the salvage reader finds the pages of a damaged genuine file: the
// page size from the pages when no control record can be read, the sound
// page allocation tables of 6.x files (and the pages' own headers where a
// table is damaged), the pages of 5.x files by the number each carries, and
// as much of the 5.x deleted-record chain as holds.
#include <algorithm>

#include "genuine/bytes.h"
#include "genuine/salvage_reader.h"
#include "platform/record_codes.h"

namespace hv::genuine {
namespace {

constexpr uint32_t kFirstTable = 2;

bool ValidType(uint8_t type, int16_t keys) {
  return type == 'A' || type == 'D' || type == 'V' || type == 'E' ||
         (type >= 0x80 && type < 0x80 + std::max<int16_t>(keys, 1));
}

std::string Offset(uint64_t offset) { return "offset " + std::to_string(offset); }

}  // namespace

void SalvageReader::Skip(uint32_t physical, std::string why) {
  if (physical < kind_.size()) kind_[physical] = 'X';
  findings_.skippedPages.push_back({uint64_t{physical} * layout_.pageSize, std::move(why)});
}

bool SalvageReader::IsSlotAddress(uint64_t address) const {
  const uint32_t size = layout_.pageSize, length = layout_.physicalLength;
  const uint64_t page = address / size, at = address % size;
  return page < pages_ && kind_[page] == 'D' && at >= 6 && (at - 6) % length == 0 &&
         at + length <= size;
}

std::vector<uint32_t> SalvageReader::DataPages() const {
  std::vector<uint32_t> pages;
  for (uint32_t p = 0; p < kind_.size(); ++p)
    if (kind_[p] == 'D') pages.push_back(p);
  return pages;
}

int16_t SalvageReader::FromStructure() {
  // The page size: the one at which pages 2 and 3 are page allocation tables
  // (6.x), else the one at which most pages carry their own number (5.x).
  uint32_t bestSize = 0, bestScore = 0;
  bool v6 = false;
  for (uint32_t size = 512; size <= 4096; size += 512) {
    const uint64_t pages = size_ / size;
    if (pages < 2) break;
    uint8_t head[6];
    uint32_t score = 0;
    for (uint64_t p : {2u, 3u})
      if (ReadAt(p * size, head, sizeof head) && head[0] == 'P' && head[1] == 'P')
        score += 1'000'000;
    for (uint64_t p = 1; score == 0 && p < std::min<uint64_t>(pages, 257); ++p)
      if (ReadAt(p * size, head, sizeof head) && SwappedLong(head) == p) ++score;
    if (score > bestScore) {
      bestScore = score;
      bestSize = size;
      v6 = score >= 1'000'000;
    }
  }
  if (bestScore == 0)
    return Fail(status::kIoError,
                "no copy of its control record can be read, nor its page size found from its "
                "pages");
  const engine::FileLayout& def = *options_.definition;
  layout_ = Layout{};
  layout_.format = v6 ? Format::kV6 : Format::kPre6;
  layout_.version = v6 ? 0x0600 : 0x0400;
  layout_.pageSize = static_cast<uint16_t>(bestSize);
  layout_.recordLength = def.recordLength;
  layout_.variable = (def.fileFlags & engine::fileflag::kVariableLength) != 0;
  layout_.fileFlags = layout_.variable ? 1 : 0;
  layout_.keyCount = static_cast<int16_t>(def.keys.size());
  int duplicates = 0;
  for (const engine::KeyDef& k : def.keys) duplicates += k.AllowsDuplicates() ? 1 : 0;
  layout_.physicalLength = static_cast<uint16_t>(def.recordLength + 8 * duplicates +
                                                 (layout_.variable ? 4 : 0) + (v6 ? 2 : 0));
  layout_.pageCount = static_cast<uint32_t>(size_ / bestSize);
  if (layout_.physicalLength + 6u > layout_.pageSize)
    return Fail(status::kIoError, "the definition's records do not fit its pages");
  fromDefinition_ = true;
  duplicateLinks_ = 2u * static_cast<uint32_t>(duplicates);
  claimedSize_ = size_;
  findings_.notes.push_back("no copy of its control record can be read: page size " +
                            std::to_string(bestSize) +
                            " (from its pages), records and keys of the definition");
  return status::kOk;
}

// Whether a page allocation table's entries can all be true, alone and
// beside the tables taken before it.
bool SalvageReader::UseTable(const uint8_t* table, uint32_t firstLogical) {
  const uint32_t size = layout_.pageSize, spacing = size / 4u, perTable = spacing - 2;
  if (table[0] != 'P' || table[1] != 'P') return false;
  std::vector<uint32_t> named;
  for (uint32_t n = 1; n <= perTable; ++n) {
    const uint8_t* e = table + size_t{4} * n + 4;
    if (e[1] == 0) continue;
    const uint32_t physical = (static_cast<uint32_t>(e[0]) << 16) | ReadLE16(e + 2);
    const bool tablePage = physical >= kFirstTable && (physical - kFirstTable) % spacing < 2;
    if (!ValidType(e[1], layout_.keyCount) || physical < kFirstTable || tablePage ||
        (physical < pages_ && kind_[physical] != 0))
      return false;
    named.push_back(physical);
  }
  std::sort(named.begin(), named.end());
  if (std::adjacent_find(named.begin(), named.end()) != named.end()) return false;
  for (uint32_t n = 1; n <= perTable; ++n) {
    const uint8_t* e = table + size_t{4} * n + 4;
    if (e[1] == 0) continue;
    const uint32_t physical = (static_cast<uint32_t>(e[0]) << 16) | ReadLE16(e + 2);
    const uint32_t logical = firstLogical + n - 1;
    if (physical >= pages_) {
      if (e[1] == 'D')
        findings_.skippedPages.push_back(
            {uint64_t{physical} * size,
             "data page (logical page " + std::to_string(logical) + ") past the end of the file"});
      continue;
    }
    kind_[physical] = e[1];
    logicalOf_[physical] = logical;
    if (physicalOf_.size() <= logical) physicalOf_.resize(logical + 1, 0);
    physicalOf_[logical] = physical;
  }
  return true;
}

void SalvageReader::FindPages6() {
  const uint32_t size = layout_.pageSize, spacing = size / 4u, perTable = spacing - 2;
  kind_.assign(pages_, 0);
  logicalOf_.assign(pages_, 0);
  physicalOf_.clear();
  // The tables up to the control record's page count, but not far past the
  // file's end (a count that is damaged would make many).
  const uint64_t reach = std::min<uint64_t>(
      std::max<uint64_t>(pages_, fromDefinition_ ? 0 : layout_.pageCount), pages_ + 4u * spacing);
  std::vector<uint8_t> copies(size_t{2} * size);
  std::vector<uint32_t> damaged;
  for (uint64_t first = kFirstTable, logical = 1; first < reach;
       first += spacing, logical += perTable) {
    const bool read = ReadAt(first * size, copies.data(), copies.size());
    const uint8_t* a = copies.data();
    const uint8_t* b = a + size;
    const bool aSound = read && a[0] == 'P' && a[1] == 'P';
    const bool bSound = read && b[0] == 'P' && b[1] == 'P';
    const uint32_t ua = ReadLE32(a + 4), ub = ReadLE32(b + 4);
    const uint8_t* table = nullptr;
    if (aSound && bSound && ua != ub) table = ua > ub ? a : b;
    // One copy left: it is the current one only when it is as new as the
    // control record (the first pair's counts go up with it).
    const uint32_t left = aSound ? ua : ub;
    if (aSound != bSound && first == kFirstTable && !fromDefinition_ && findings_.countCurrent &&
        left >= controlUsage_)
      table = aSound ? a : b;
    if (table != nullptr && UseTable(table, static_cast<uint32_t>(logical))) continue;
    damaged.push_back(static_cast<uint32_t>(logical));
    findings_.notes.push_back("the page allocation table at " + Offset(first * size) +
                              " cannot be trusted: logical pages " + std::to_string(logical) +
                              " to " + std::to_string(logical + perTable - 1) +
                              " are found by their headers");
  }
  if (!damaged.empty()) FindByHeaders(damaged);
}

// The pages of the logical ranges (each perTable pages from its first)
// found by their headers: for each logical page, of the pages that carry its
// number the one with the highest usage count (a shadow copy has a lower one).
void SalvageReader::FindByHeaders(const std::vector<uint32_t>& ranges) {
  const uint32_t size = layout_.pageSize, spacing = size / 4u, perTable = spacing - 2;
  struct Best {
    uint32_t physical = 0, usage = 0;
    uint8_t type = 0;
  };
  std::vector<Best> best(ranges.size() * perTable);
  for (uint32_t p = kFirstTable; p < pages_; ++p) {
    uint8_t h[6];
    if ((p - kFirstTable) % spacing < 2 || kind_[p] != 0 || !ReadAt(uint64_t{p} * size, h, 6))
      continue;
    if (!ValidType(h[1], layout_.keyCount)) continue;
    const uint32_t logical = HeaderPageNumber(h), usage = ReadLE16(h + 4) & 0x7FFFu;
    for (size_t r = 0; r < ranges.size(); ++r) {
      if (logical < ranges[r] || logical >= ranges[r] + perTable) continue;
      Best& b = best[r * perTable + (logical - ranges[r])];
      if (b.physical == 0 || usage > b.usage) b = {p, usage, h[1]};
    }
  }
  for (size_t i = 0; i < best.size(); ++i) {
    const Best& b = best[i];
    if (b.physical == 0) continue;
    const auto logical = static_cast<uint32_t>(ranges[i / perTable] + i % perTable);
    kind_[b.physical] = b.type;
    logicalOf_[b.physical] = logical;
    if (physicalOf_.size() <= logical) physicalOf_.resize(logical + 1, 0);
    physicalOf_[logical] = b.physical;
  }
}

void SalvageReader::FindPages5() {
  const uint32_t size = layout_.pageSize;
  kind_.assign(pages_, 0);
  const uint32_t claimed = fromDefinition_ ? pages_ : layout_.pageCount;
  for (uint32_t p = 1; p < std::min(claimed, pages_); ++p) {
    uint8_t h[7];
    if (!ReadAt(uint64_t{p} * size, h, sizeof h)) {
      Skip(p, "the page cannot be read");
    } else if (SwappedLong(h) != p) {
      Skip(p, "the page does not carry its page number");
    } else if (h[5] & 0x80) {
      kind_[p] = 'D';
    } else {
      kind_[p] = p == 1 && h[4] == 0 && h[5] == 0 && h[6] == 0xAC ? 'A' : 'O';
    }
  }
  if (claimed > pages_)
    findings_.skippedPages.push_back({uint64_t{pages_} * size,
                                      "the pages from here on lie past the end of the file",
                                      claimed - pages_});
}

void SalvageReader::ReadDeletedChain() {
  deleted_.clear();
  if (fromDefinition_) {
    findings_.notes.push_back(
        "the deleted-record chain is not known: records that look deleted are in doubt");
    return;
  }
  const uint64_t slots =
      DataPages().size() * uint64_t{(layout_.pageSize - 6u) / layout_.physicalLength};
  std::string broken;
  for (uint32_t at = layout_.firstDeleted; at != 0xFFFFFFFF && broken.empty();) {
    uint8_t next[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (!IsSlotAddress(at) || !ReadAt(at, next, sizeof next))
      broken = "the deleted-record chain breaks at " + Offset(at);
    else if (deleted_.size() > slots)
      broken = "the deleted-record chain does not end";
    else
      deleted_.push_back(at);
    at = SwappedLong(next);
  }
  std::sort(deleted_.begin(), deleted_.end());
  deleted_.erase(std::unique(deleted_.begin(), deleted_.end()), deleted_.end());
  chainKnown_ = broken.empty();
  if (!chainKnown_) findings_.notes.push_back(broken + ": records that look deleted are in doubt");
}

}  // namespace hv::genuine
