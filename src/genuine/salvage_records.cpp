// The salvage reader's records: each data page read by itself, each slot
// checked, each variable part followed as far as it holds.
#include <algorithm>

#include "genuine/bytes.h"
#include "genuine/salvage_reader.h"
#include "genuine/variable_part.h"
#include "platform/record_codes.h"

namespace hv::genuine {
namespace {

// An empty range counts as a match, so LooksDeleted on a 4-byte slot goes straight to its check of
// the link.
bool All(const uint8_t* p, size_t n, uint8_t value) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != value) return false;
  return true;
}

}  // namespace

// The variable pages as the salvage reader found them: pages it skipped or
// never found break the chains that lead to them.
struct SalvagePages final : VariablePages {
  explicit SalvagePages(SalvageReader& r) : reader(r) {}
  const uint8_t* VariablePage(uint32_t page, uint32_t& physical, std::string& why) override {
    const bool v6 = reader.layout_.format == Format::kV6;
    physical = page;
    if (v6) physical = page < reader.physicalOf_.size() ? reader.physicalOf_[page] : 0;
    // A 5.x variable page has no kind of its own in kind_. Pages marked 'O' are let through, and
    // ReadVariableChain's checks on the fragment table decide whether they hold the fragment.
    const uint8_t want = v6 ? 'V' : 'O';
    if (physical == 0 || physical >= reader.pages_ || reader.kind_[physical] != want) {
      why = "its variable part lies on " + std::string(v6 ? "logical " : "") + "page " +
            std::to_string(page) + ", which is not a variable page that can be read";
      return nullptr;
    }
    const uint8_t* p = reader.CachedPage(physical);
    if (p == nullptr) why = "variable page " + std::to_string(physical) + " cannot be read";
    return p;
  }
  SalvageReader& reader;
};

// Keeps one variable page, so the pointer holds until another page is asked for. The buffer is
// apart from page_: the slot being read stays valid while its chain is followed. Page 0 must not
// be asked for, as 0 marks the cache empty; VariablePage refuses it.
const uint8_t* SalvageReader::CachedPage(uint32_t physical) {
  if (cachedAt_ != physical) {
    cached_.resize(layout_.pageSize);
    // Cleared before the read, so that a failed read does not leave a half-filled buffer that
    // passes for the old page.
    cachedAt_ = 0;
    if (!ReadAt(uint64_t{physical} * layout_.pageSize, cached_.data(), cached_.size()))
      return nullptr;
    cachedAt_ = physical;
  }
  return cached_.data();
}

// A 5.x deleted record: the offset of the next one (or the chain's end) in
// its first 4 bytes, zeros after.
bool SalvageReader::LooksDeleted(const uint8_t* slot) const {
  const uint32_t length = layout_.physicalLength;
  if (!All(slot + 4, length - 4u, 0)) return false;
  const uint32_t next = SwappedLong(slot);
  // The link must hit the start of a slot. With pages of 512 and slots of 40, link 1070 is at 46
  // in its page: (46 - 6) % 40 is 0 and 46 + 40 fits. Link 1071 fails.
  const uint32_t at = next % layout_.pageSize;
  return next == 0xFFFFFFFF || (next < claimedSize_ && at >= 6 && (at - 6) % length == 0 &&
                                at + length <= layout_.pageSize);
}

// Why a live slot's record is in doubt; empty when every check holds.
std::string SalvageReader::Doubt(const uint8_t* slot) const {
  const uint32_t length = layout_.physicalLength;
  if (All(slot, length, 0xFF)) return "its bytes are all 0xFF";
  if (layout_.format == Format::kPre6 && LooksDeleted(slot))
    return chainKnown_ ? "it looks like a deleted record the deleted-record chain does not hold"
                       : "it looks like a deleted record";
  // The links follow the fixed part and, in a variable file, the 4-byte pointer. With a record
  // offset of 2 and a record length of 30 they start at 36.
  const uint32_t links = layout_.RecordOffset() + layout_.recordLength + (layout_.variable ? 4 : 0);
  for (uint32_t i = 0; i < duplicateLinks_; ++i) {
    const uint32_t link = SwappedLong(slot + links + size_t{4} * i);
    // 0xFFFFFFFF means no neighbour. Below one page size lies the control record's page, where no
    // record can be.
    if (link != 0xFFFFFFFF && (link < layout_.pageSize || link >= claimedSize_))
      return "a duplicate-key link points outside the file";
  }
  return {};
}

void SalvageReader::ReadPage(uint32_t physical, const Visitor& visit) {
  const uint32_t size = layout_.pageSize, length = layout_.physicalLength;
  const bool v6 = layout_.format == Format::kV6;
  page_.resize(size);
  if (!ReadAt(uint64_t{physical} * size, page_.data(), size)) {
    Skip(physical, "the data page cannot be read");
    return;
  }
  const uint8_t* page = page_.data();
  // The bytes just read are checked again: 6.x pages carry their logical number, 5.x pages their
  // physical one and a data bit in byte 5.
  const bool header = v6 ? page[1] == 'D' && HeaderPageNumber(page) == logicalOf_[physical]
                         : SwappedLong(page) == physical && (page[5] & 0x80);
  if (!header) {
    Skip(physical, "the data page does not carry its page number");
    return;
  }
  ++findings_.dataPages;
  SalvagePages pages(*this);
  const uint32_t slots = (size - 6u) / length;
  for (uint32_t s = 0; s < slots; ++s) {
    const uint8_t* slot = page + 6 + size_t{s} * length;
    const uint32_t address = physical * size + 6 + s * length;
    // A 6.x slot is free when its first word is 0. A 5.x slot is free when it is all zeros or on
    // the deleted chain; the search needs deleted_ sorted.
    if (v6 ? ReadLE16(slot) == 0
           : All(slot, length, 0) || std::binary_search(deleted_.begin(), deleted_.end(), address))
      continue;
    std::string doubt = Doubt(slot);
    if (!doubt.empty()) {
      // Named even when keepDoubtful lets the record through.
      findings_.doubtful.push_back({address, std::move(doubt)});
      if (!options_.keepDoubtful) continue;
    }
    record_.assign(reinterpret_cast<const char*>(slot + layout_.RecordOffset()),
                   layout_.recordLength);
    if (layout_.variable) {
      VariableSink sink{nullptr, 0, 0, &record_};
      std::string why;
      if (ReadVariableChain(layout_, slot + layout_.VariablePointerOffset(), pages, sink, why)) {
        // Fragments read before the break are already appended; the resize drops them, so the
        // record has its fixed part alone.
        findings_.brokenChains.push_back({address, why});
        record_.resize(layout_.recordLength);
      }
    }
    visit(address, record_);
    ++findings_.records;
  }
}

void SalvageReader::Read(const Visitor& visit) {
  // Page 0 holds the control record. Rising page numbers give the physical order promised to the
  // visitor.
  for (uint32_t p = 1; p < pages_; ++p)
    if (kind_[p] == 'D') ReadPage(p, visit);
}

}  // namespace hv::genuine
