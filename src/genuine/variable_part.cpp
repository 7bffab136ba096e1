/*
 * Follows a record's variable part from fragment to fragment and hands the bytes to a sink.
 * ReadVariableChain gets each page from the VariablePages it is given, so the caller decides how
 * page numbers are resolved and which pages count. It checks the page header and fragment table
 * before it uses an offset, then calls VariableSink::Take, which appends to a string or fills a
 * buffer. On an error, why holds the reason and earlier fragments stay in the sink for the caller
 * to drop.
 */
#include "genuine/variable_part.h"

#include <algorithm>
#include <cstring>

#include "genuine/bytes.h"
#include "platform/record_codes.h"

namespace hv::genuine {
namespace {

constexpr uint32_t kFragmentsHeader = 0x0C;  // page header, link, fragment count
constexpr uint32_t kMaxFragments = 4096;     // a longer chain is taken for a loop
constexpr size_t kMaxVariable = 1u << 20;    // nor does a sound record get longer

bool IsEnd(uint32_t page, uint8_t fragment) { return page == 0xFFFFFF && fragment == 0xFF; }

int16_t Broken(std::string& why, std::string text) {
  why = std::move(text);
  return status::kIoError;
}

}  // namespace

void VariableSink::Take(const uint8_t* bytes, size_t size) {
  if (whole != nullptr) {
    whole->append(reinterpret_cast<const char*>(bytes), size);
    return;
  }
  // Cuts the fragment to the room left. length must not exceed capacity, or the subtraction would
  // wrap.
  const size_t n = std::min(size, capacity - length);
  std::memcpy(out + length, bytes, n);
  length += n;
}

int16_t ReadVariableChain(const Layout& layout, const uint8_t* pointer, VariablePages& pages,
                          VariableSink& sink, std::string& why) {
  const bool v6 = layout.format == Format::kV6;
  const uint32_t pageSize = layout.pageSize;
  uint32_t page = PageNumber24(pointer);
  uint8_t fragment = pointer[3];
  if (IsEnd(page, fragment)) return status::kOk;  // no variable part
  size_t total = 0;
  // A full sink ends the walk with success, so damage further along the chain goes unseen.
  for (uint32_t steps = 0; !sink.Full(); ++steps) {
    if (steps == kMaxFragments) return Broken(why, "a variable part's chain does not end");
    uint32_t physical = 0;
    const uint8_t* p = pages.VariablePage(page, physical, why);
    if (p == nullptr) return status::kIoError;
    const bool header = v6 ? p[1] == 'V' && HeaderPageNumber(p) == page : SwappedLong(p) == page;
    const uint32_t count = ReadLE16(p + 0x0A);
    // The table grows down from the page end, with one entry more than there are fragments. With
    // 512-byte pages and 3 fragments it starts at 504, and entry 0 is at 510. The check below must
    // pass before this value is used.
    const uint32_t tableStart = pageSize - 2 * (count + 1);
    if (!header || 2 * (count + 1) > pageSize - kFragmentsHeader || fragment >= count)
      return Broken(why, "variable page " + std::to_string(physical) + " does not hold fragment " +
                             std::to_string(fragment));
    const uint16_t entry = ReadLE16(p + pageSize - 2 - size_t{2} * fragment);
    const bool linked = v6 || (entry & 0x8000);
    const uint32_t offset = v6 ? entry : entry & 0x7FFFu;
    if (entry == 0xFFFF || offset < kFragmentsHeader || offset >= tableStart)
      return Broken(why,
                    "variable page " + std::to_string(physical) + " has a bad fragment offset");
    // A fragment ends at the nearest higher offset, as offsets need not rise with the numbers:
    // with 12, 200 and 80, fragment 0 ends at 80.
    uint32_t end = tableStart;
    for (uint32_t i = 0; i <= count; ++i) {
      const uint16_t e = ReadLE16(p + pageSize - 2 - size_t{2} * i);
      const uint32_t other = v6 ? e : e & 0x7FFFu;
      if (e != 0xFFFF && other > offset && other < end) end = other;
    }
    uint32_t data = offset;
    uint32_t nextPage = 0xFFFFFF;
    uint8_t nextFragment = 0xFF;
    if (linked) {
      if (offset + 4 > end)
        return Broken(why, "variable page " + std::to_string(physical) + " has a cut fragment");
      nextPage = PageNumber24(p + offset);
      nextFragment = p[offset + 3];
      data += 4;
    }
    total += end - data;
    if (total > kMaxVariable) return Broken(why, "a variable part is longer than 1 MB");
    sink.Take(p + data, end - data);
    if (IsEnd(nextPage, nextFragment)) return status::kOk;
    page = nextPage;
    fragment = nextFragment;
  }
  return status::kOk;
}

}  // namespace hv::genuine
