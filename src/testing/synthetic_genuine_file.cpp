/*
 * Builds a record-manager file in memory, page by page, and then writes it out. WriteSyntheticFile
 * hands its records to a Builder, whose Add fills data pages and fragment pages; Finish then makes
 * the control record from the final counts and returns the pages in file order. While records are
 * added, pages go by logical number. In 5.x that number is also the place in the file, while in
 * 6.x Finish scatters the pages and adds tables that map one to the other. No index is built.
 */
#include "testing/synthetic_genuine_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/little_endian.h"

namespace hv::genuine {
namespace {

using Page = std::vector<uint8_t>;

void PutWord(uint8_t* p, uint32_t v) { WriteLE16(p, static_cast<uint16_t>(v)); }
// High word first, each word little-endian: 0x00012345 becomes 01 00 45 23.
void PutSwapped(uint8_t* p, uint32_t v) {
  PutWord(p, v >> 16);
  PutWord(p + 2, v & 0xFFFF);
}
// The page number's top byte, its low word, then the fragment: page 0x012345, fragment 2 becomes
// 01 45 23 02. All ones stands for no fragment.
void PutPointer(uint8_t* p, uint32_t page, uint8_t fragment) {
  p[0] = static_cast<uint8_t>(page >> 16);
  PutWord(p + 1, page & 0xFFFF);
  p[3] = fragment;
}

// Call Finish once, after the last Add, since in 5.x it moves the pages out. The spec is held by
// reference and must outlive the builder.
class Builder {
 public:
  explicit Builder(const SyntheticFile& spec) : spec_(spec), v6_(spec.format == Format::kV6) {
    // Counts keys, not segments, by looking at the first segment of each key, so the segments of
    // one key must stand together.
    int duplicates = 0;
    for (size_t i = 0; i < spec.segments.size(); ++i)
      if ((i == 0 || spec.segments[i - 1].key != spec.segments[i].key) &&
          (spec.segments[i].flags & kKeyDuplicates))
        ++duplicates;
    // A 6.x record of 100 bytes with a variable part and one key with duplicates takes 100 + 8 + 4
    // + 2 = 114 bytes, so a 4096-byte page holds 4090 / 114 = 35 slots.
    slotSize_ = static_cast<uint16_t>(spec.recordLength + 8 * duplicates + (spec.variable ? 4 : 0) +
                                      (v6_ ? 2 : 0));
    slotsPerPage_ = (spec.pageSize - 6u) / slotSize_;
    pages_.emplace_back(spec.pageSize, 0);  // the control record, made at the end
    // Collation pages come first, so collation i lands on page i + 1, the number ControlRecord
    // puts in the key definitions.
    for (const Collation& c : spec.collations) {
      Page& p = NewPage('A');
      p[6] = 0xAC;
      std::memset(&p[7], ' ', 8);
      std::memcpy(&p[7], c.name.data(), std::min<size_t>(8, c.name.size()));
      std::memcpy(&p[15], c.table.data(), 256);
    }
    if (!v6_ && spec.collations.empty()) NewPage(0);  // stands where an index page would
  }

  void Add(const std::string& record, bool deleted) {
    if (slot_ == slotsPerPage_ || dataPage_ == 0) {
      NewPage('D');
      dataPage_ = static_cast<uint32_t>(pages_.size() - 1);
      slot_ = 0;
    }
    const uint32_t at = 6 + slot_ * slotSize_;
    uint8_t* s = &pages_[dataPage_][at];
    ++slot_;
    if (!v6_ && deleted) {  // a deleted slot: the chain pointer, then zeros
      // The address of this slot goes into the slot deleted before it, and this one ends the chain
      // with all ones. Zero can mean "no chain yet" because no slot lies in page 0.
      if (lastDeleted_ != 0)
        PutSwapped(Byte(lastDeleted_), Address(dataPage_, at));
      else
        firstDeleted_ = Address(dataPage_, at);
      PutSwapped(s, 0xFFFFFFFF);
      lastDeleted_ = Address(dataPage_, at);
      return;
    }
    if (!deleted) ++live_;
    const uint8_t* r = reinterpret_cast<const uint8_t*>(record.data());
    // A deleted 6.x record differs only in this word; its bytes and variable part are still
    // written.
    if (v6_) PutWord(s, deleted ? 0 : 1);
    std::memcpy(s + (v6_ ? 2 : 0), r, spec_.recordLength);
    uint8_t* tail = s + (v6_ ? 2 : 0) + spec_.recordLength;
    // The fill also covers the variable pointer right after the fixed part, so it must come before
    // AddVariable, which leaves the pointer alone for an empty part.
    std::memset(tail, 0xFF, slotSize_ - (tail - s));  // duplicate links: none
    // tail stays valid while pages are added: growing pages_ moves the page vectors, not the bytes
    // they own.
    if (spec_.variable)
      AddVariable(tail, r + spec_.recordLength, record.size() - spec_.recordLength);
  }

  std::vector<Page> Finish() {
    const uint32_t pageSize = spec_.pageSize;
    if (!v6_) {
      pages_[0] = ControlRecord(static_cast<uint32_t>(pages_.size()));
      return std::move(pages_);
    }
    // 6.x: physical pages 0-1 control records, then pairs of page tables
    // every pageSize / 4 pages; logical pages fill the other places in
    // reverse, with a shadow copy of the first data page at the end.
    const uint32_t spacing = pageSize / 4, perTable = spacing - 2;
    const uint32_t logicalPages = static_cast<uint32_t>(pages_.size()) - 1;
    // With 3 logical pages the free places are 4, 5, 6 and 7. Reversing the first three puts page
    // 1 at 6, page 2 at 5 and page 3 at 4, and leaves 7 for the shadow page.
    std::vector<uint32_t> places;
    for (uint32_t p = 2; places.size() < logicalPages + 1; ++p)
      if ((p - 2) % spacing >= 2) places.push_back(p);
    std::reverse(places.begin(), places.begin() + logicalPages);
    const uint32_t physicalPages = places.back() + 1;
    std::vector<Page> out(physicalPages, Page(pageSize, 0));
    for (uint32_t logical = 1; logical <= logicalPages; ++logical)
      out[places[logical - 1]] = pages_[logical];
    for (uint32_t logical = 1; logical < pages_.size(); ++logical)
      if (pages_[logical][1] == 'D') {
        out[places.back()] = pages_[logical];  // a shadow page the tables do not name
        break;
      }
    // A table has 8 bytes of header and 4 per entry, so at 4096 bytes it maps 1022 pages, just as
    // many as lie between two pairs. The second pair starts at physical page 1026 with logical
    // page 1023.
    for (uint32_t first = 2, base = 1; first < physicalPages; first += spacing, base += perTable) {
      Page stale(pageSize, 0), current(pageSize, 0);
      for (Page* t : {&stale, &current}) (*t)[0] = (*t)[1] = 'P';
      stale[4] = 1;
      current[4] = 2;
      for (uint32_t n = 1; n <= perTable; ++n) {
        const uint32_t logical = base + n - 1;
        uint8_t* e = &current[4 * n + 4];
        uint8_t* old = &stale[4 * n + 4];
        old[0] = static_cast<uint8_t>(places.back() >> 16);  // the stale copy names
        old[1] = 'D';                                        // the shadow page
        PutWord(old + 2, places.back() & 0xFFFF);
        if (logical > logicalPages) continue;
        const uint32_t physical = places[logical - 1];
        e[0] = static_cast<uint8_t>(physical >> 16);
        e[1] = pages_[logical][1];
        PutWord(e + 2, physical & 0xFFFF);
      }
      // The current copy is the second one in even pairs, the first in odd.
      const bool second = ((first - 2) / spacing) % 2 == 0;
      if (first < physicalPages) out[first] = second ? stale : current;
      if (first + 1 < physicalPages) out[first + 1] = second ? current : stale;
    }
    out[0] = ControlRecord(physicalPages);
    // Copied before the changes below, so page 1 keeps the true record count.
    out[1] = out[0];
    PutSwapped(&out[0][0x1A], 0);  // a stale copy: fewer records, lower count
    out[0][4] = 1;
    out[1][4] = 2;
    return out;
  }

  size_t live() const { return live_; }

 private:
  // The reference returned holds only until the next page is added, when pages_ may move its
  // elements.
  Page& NewPage(uint8_t type) {
    const uint32_t n = static_cast<uint32_t>(pages_.size());
    Page& p = pages_.emplace_back(spec_.pageSize, 0);
    if (v6_) {
      p[0] = static_cast<uint8_t>(n >> 16);
      p[1] = type;
      PutWord(&p[2], n & 0xFFFF);
    } else {
      PutSwapped(&p[0], n);
      if (type == 'D') p[5] = 0x80;
    }
    if (type == 'V') {
      PutSwapped(&p[6], 0xFFFFFFFF);
      PutWord(&p[spec_.pageSize - 2], 0x0C);  // no fragments; used space ends at 0x0C
    }
    return p;
  }

  uint32_t Address(uint32_t page, uint32_t at) const {
    // 5.x pages are physical pages: the address is the file offset.
    return page * spec_.pageSize + at;
  }
  // The reverse of Address: with 4096-byte pages, 8198 is page 2, offset 6.
  uint8_t* Byte(uint32_t address) {
    return &pages_[address / spec_.pageSize][address % spec_.pageSize];
  }

  // Appends fragments holding `size` bytes; `pointer` (4 bytes) gets the first.
  void AddVariable(uint8_t* pointer, const uint8_t* bytes, size_t size) {
    if (size == 0) return;  // pointer stays 0xFFFFFFFF
    const uint32_t pageSize = spec_.pageSize;
    uint32_t linkPage = 0, linkAt = 0;  // where the previous fragment's next pointer goes
    bool first = true;
    // In 5.x, 5000 bytes starting on an empty 4096-byte page find room for 4080, less 4 for the
    // link: 4076 go here and 924 into an unlinked fragment on a new page.
    while (size > 0) {
      if (varPage_ == 0 || VariableRoom() < 16) varPage_ = (NewPage('V'), pages_.size() - 1);
      Page& p = pages_[varPage_];
      const uint32_t count = ReadLE16(p.data() + 0x0A);
      // The offset table grows down from the page's end; its last entry tells where the used space
      // ends, and so where this fragment begins.
      const uint32_t start = ReadLE16(p.data() + pageSize - 2 - size_t{2} * count);
      const size_t room = VariableRoom() - 4;  // always room for a link
      const size_t take = std::min(size, room);
      const bool more = take < size;
      const bool linked = v6_ || more;
      const uint32_t data = start + (linked ? 4 : 0);
      // The link says "none" until a further round, if there is one, fills it in through linkPage
      // and linkAt.
      if (linked) PutPointer(&p[start], 0xFFFFFF, 0xFF);
      std::memcpy(&p[data], bytes, take);
      // The old end entry becomes this fragment's start, and a new end goes below it. Only 5.x
      // flags a link, as in 6.x each fragment has one.
      PutWord(&p[pageSize - 2 - 2 * count], start | (!v6_ && linked ? 0x8000 : 0));
      PutWord(&p[pageSize - 4 - 2 * count], static_cast<uint32_t>(data + take));
      PutWord(&p[0x0A], count + 1);
      const uint32_t number = static_cast<uint32_t>(varPage_);
      if (first)
        PutPointer(pointer, number, static_cast<uint8_t>(count));
      else
        PutPointer(&pages_[linkPage][linkAt], number, static_cast<uint8_t>(count));
      first = false;
      linkPage = number;
      linkAt = start;
      bytes += take;
      size -= take;
      // Closing the page at 255 fragments keeps the highest number at 254, so 255 is left for the
      // "none" pointer.
      if (more || count + 1 == 255) varPage_ = 0;
    }
  }

  // Counts the table entry that a new fragment will add: 4096 - 4 - 12 = 4080 on an empty page.
  // Needs an open page in varPage_.
  size_t VariableRoom() const {
    const Page& p = pages_[varPage_];
    const uint32_t pageSize = spec_.pageSize;
    const uint32_t count = ReadLE16(p.data() + 0x0A);
    const uint32_t start = ReadLE16(p.data() + pageSize - 2 - size_t{2} * count);
    const uint32_t tableStart = pageSize - 2 * (count + 2);
    return tableStart > start ? tableStart - start : 0;
  }

  Page ControlRecord(uint32_t pages) const {
    Page f(spec_.pageSize, 0);
    if (v6_) {
      f[0] = 'F';
      f[1] = 'C';
      PutWord(&f[0x4A], spec_.version);
    } else {
      PutWord(&f[0x06], 0x0400);
      PutSwapped(&f[0x10], lastDeleted_ != 0 ? firstDeleted_ : 0xFFFFFFFF);
    }
    PutWord(&f[0x08], spec_.pageSize);
    int16_t keys = 0;
    for (const KeySegment& s : spec_.segments) keys = std::max<int16_t>(keys, s.key + 1);
    PutWord(&f[0x14], keys);
    PutWord(&f[0x16], spec_.recordLength);
    PutWord(&f[0x18], slotSize_);
    PutSwapped(&f[0x1A], static_cast<uint32_t>(live_));
    PutSwapped(&f[0x26], pages);
    f[0x38] = spec_.variable ? 0xFF : 0x00;
    PutWord(&f[0x106], spec_.variable ? 1 : 0);
    uint32_t at = 0x110;
    std::vector<uint32_t> keyAt;
    // Definitions take 30 bytes each. For segments of keys 0, 0 and 1 the keys start at 0x110 and
    // 0x14C, and the 6.x list of these starts lies at 0x16A.
    for (size_t i = 0; i < spec_.segments.size(); ++i) {
      const KeySegment& s = spec_.segments[i];
      if (i == 0 || spec_.segments[i - 1].key != s.key) keyAt.push_back(at);
      uint8_t* d = &f[at];
      PutSwapped(d + 0x04, s.distinctValues);
      PutWord(d + 0x08, s.flags);
      // In 6.x offsets count from the slot's leading word, not from the record.
      PutWord(d + 0x14, s.offset + (v6_ ? 2 : 0));
      PutWord(d + 0x16, s.length);
      PutWord(d + 0x1A, s.collation >= 0 ? s.collation + 1 : 0);
      d[0x1C] = s.extendedType;
      d[0x1D] = s.nullValue;
      at += 30;
    }
    if (v6_) {
      f[0x76] = static_cast<uint8_t>(keys);
      f[0x77] = static_cast<uint8_t>(spec_.segments.size());
      PutWord(&f[0x78], at);
      for (uint32_t k : keyAt) {
        PutWord(&f[at], k);
        at += 2;
      }
    }
    if (at > spec_.pageSize) throw std::invalid_argument("key definitions do not fit a page");
    return f;
  }

  const SyntheticFile& spec_;
  const bool v6_;
  uint16_t slotSize_ = 0;
  uint32_t slotsPerPage_ = 0;
  std::vector<Page> pages_;
  uint32_t dataPage_ = 0, slot_ = 0;
  size_t varPage_ = 0;
  uint32_t firstDeleted_ = 0, lastDeleted_ = 0;
  size_t live_ = 0;
};

}  // namespace

void WriteSyntheticFile(const std::string& path, const SyntheticFile& spec, size_t count,
                        const RecordSource& record, const std::set<size_t>& deleted) {
  Builder builder(spec);
  std::string bytes;
  for (size_t i = 0; i < count; ++i) {
    bytes.clear();
    record(i, bytes);
    // Add copies recordLength bytes without checking the size, so a short record is filled up with
    // zeros first.
    if (bytes.size() < spec.recordLength) bytes.resize(spec.recordLength, '\0');
    builder.Add(bytes, deleted.count(i) != 0);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const Page& p : builder.Finish())
    out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace hv::genuine
