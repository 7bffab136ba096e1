// The variable part of a record: a chain of fragments on variable pages.
//
// The record's slot holds, after the fixed part, a 4-byte pointer: a 3-byte
// page number and a fragment number. A variable page ends with an array of
// 2-byte fragment offsets growing downward from the page's end; its word at
// 0x0A counts the fragments, and the entry after the last one marks where
// the used space ends. A fragment runs up to the next offset above it
// (0xFFFF entries are filler). In 6.x every fragment begins with the pointer
// to the next one (page 0xFFFFFF, fragment 0xFF: the end) and page numbers
// are logical; in 5.x an offset's high bit says a next pointer begins the
// fragment, and page numbers are physical.
#include "genuine/bytes.h"
#include "genuine/reader.h"
#include "platform/record_codes.h"

namespace hv::genuine {
namespace {

constexpr uint32_t kFragmentsHeader = 0x0C;  // page header, link, fragment count
constexpr uint32_t kMaxFragments = 4096;     // a longer chain is taken for a loop
constexpr size_t kMaxVariable = 1u << 20;    // nor does a sound record get longer

bool IsEnd(uint32_t page, uint8_t fragment) { return page == 0xFFFFFF && fragment == 0xFF; }

}  // namespace

int16_t Reader::ReadVariable(const uint8_t* slot, Sink& sink) {
  const bool v6 = layout_.format == Format::kV6;
  const uint32_t pageSize = layout_.pageSize;
  const uint8_t* pointer = slot + layout_.VariablePointerOffset();
  uint32_t page = PageNumber24(pointer);
  uint8_t fragment = pointer[3];
  if (IsEnd(page, fragment)) return status::kOk;  // no variable part
  size_t total = 0;
  for (uint32_t steps = 0; !sink.Full(); ++steps) {
    if (steps == kMaxFragments) return Damaged("a variable part's chain does not end");
    uint32_t physical = page;
    if (v6) {
      physical = page < physicalOf_.size() ? physicalOf_[page] : 0;
      if (physical == 0 || kind_[physical] != 'V')
        return Damaged("a record points at logical page " + std::to_string(page) +
                       ", which is not a variable page");
    } else if (page == 0 || page >= layout_.pageCount || kind_[page] == 'D') {
      return Damaged("a record points at page " + std::to_string(page) +
                     ", which is not a variable page");
    }
    const uint8_t* p = Page(physical);
    if (p == nullptr) return Damaged("cannot read variable page " + std::to_string(physical));
    const bool header = v6 ? p[1] == 'V' && HeaderPageNumber(p) == page : SwappedLong(p) == page;
    const uint32_t count = ReadLE16(p + 0x0A);
    const uint32_t tableStart = pageSize - 2 * (count + 1);
    if (!header || 2 * (count + 1) > pageSize - kFragmentsHeader || fragment >= count)
      return Damaged("variable page " + std::to_string(physical) + " does not hold fragment " +
                     std::to_string(fragment));
    const uint16_t entry = ReadLE16(p + pageSize - 2 - 2 * fragment);
    const bool linked = v6 || (entry & 0x8000);
    const uint32_t offset = v6 ? entry : entry & 0x7FFFu;
    if (entry == 0xFFFF || offset < kFragmentsHeader || offset >= tableStart)
      return Damaged("variable page " + std::to_string(physical) + " has a bad fragment offset");
    uint32_t end = tableStart;
    for (uint32_t i = 0; i <= count; ++i) {
      const uint16_t e = ReadLE16(p + pageSize - 2 - 2 * i);
      const uint32_t other = v6 ? e : e & 0x7FFFu;
      if (e != 0xFFFF && other > offset && other < end) end = other;
    }
    uint32_t data = offset;
    uint32_t nextPage = 0xFFFFFF;
    uint8_t nextFragment = 0xFF;
    if (linked) {
      if (offset + 4 > end)
        return Damaged("variable page " + std::to_string(physical) + " has a cut fragment");
      nextPage = PageNumber24(p + offset);
      nextFragment = p[offset + 3];
      data += 4;
    }
    total += end - data;
    if (total > kMaxVariable) return Damaged("a variable part is longer than 1 MB");
    sink.Take(p + data, end - data);
    if (IsEnd(nextPage, nextFragment)) return status::kOk;
    page = nextPage;
    fragment = nextFragment;
  }
  return status::kOk;
}

}  // namespace hv::genuine
