/*
 * Opens a record file read-only, checks it, then hands out records by the file offset of their
 * slots. Open maps the file when it can, parses the control record into layout_, then builds the
 * per-page tables and deleted list that tell a live slot from a free one. Reads share CopyOut,
 * except that ReadMapped copies a fixed-length record straight to the caller. A fault or a lease
 * break ends in StopMapping, after which reads use pread. Worker threads in ScanParts read the
 * members but write none of them, so reader state changes on the calling thread alone.
 */
#include "genuine/reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "genuine/bytes.h"
#include "platform/executor.h"
#include "platform/guarded_map.h"
#include "platform/record_codes.h"

namespace hv::genuine {
namespace {

constexpr size_t kChunkBytes = size_t{64} * 1024;  // a scan reads up to this much at once
// The whole pages of an accepted file may not add up to more than this, so a slot address stays a
// positive 32-bit value and page times page size cannot wrap in uint32_t.
constexpr uint64_t kMaxAddress = 0x7FFFFFFF;
// The open looks through a file with at least twice this many pages on
// several threads (at most kMaxScanThreads), this many or more each.
constexpr size_t kPagesPerScanThread = 1024;
constexpr size_t kMaxScanThreads = 4;
// Files up to this size are mapped; a larger one is refused by its open anyway.
constexpr uint64_t kMaxMapped = uint64_t{1} << 32;

// How often CheckLease asks the kernel: every this many calls, and at the
// first call after this long. A walk makes about a call a record, so a
// question every few calls would cost a good part of the walk; every 4,096
// calls is still well under a millisecond apart.
constexpr uint32_t kCheckEvery = 4096;
constexpr int64_t kCheckAfterMs = 50;

// Monotonic, so setting the wall clock cannot stretch or shorten the wait between lease questions.
// The coarse clock advances by kernel ticks, which is fine enough for a 50 ms limit and cheap
// enough to read on each call.
int64_t CoarseNowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

std::string DamagedText(const std::string& text) { return "damaged genuine file: " + text; }

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

}  // namespace

Reader::~Reader() { Close(); }

// StopMapping gives the lease up through fd_, so it must run before the descriptor is closed. The
// address range is unmapped here and not there, because StopMapping merely ends its use. On a
// reader that is not open each step finds nothing to release, so Open and the destructor call this
// without asking.
void Reader::Close() {
  StopMapping();
  if (mapping_.begin() != nullptr)
    ::munmap(const_cast<uint8_t*>(mapping_.begin()), mapping_.size());
  mapping_ = platform::GuardedMap();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  layout_ = Layout{};
  kind_.clear();
  logicalOf_.clear();
  physicalOf_.clear();
  deleted_.clear();
  cachedPage_ = 0;
}

int16_t Reader::Fail(int16_t status, std::string text) {
  message_ = std::move(text);
  return status;
}

// Ends use of the mapping until the next Open, the one place that sets mapUsable_ again. The flag
// is cleared before the lease is released, since the waiting program may cut the file from that
// moment. The cached page is dropped so that the next use reads it afresh.
void Reader::StopMapping() {
  if (!mapUsable_) return;
  mapUsable_ = false;
  cachedPage_ = 0;
  if (leased_) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
  leased_ = false;
}

void Reader::CheckLease() {
  if (!leased_) return;
  const int64_t now = CoarseNowMs();
  // The increment stands first so that each call is counted. The return needs both limits unmet:
  // the 4,096th call asks the kernel at once, and so does the second call if it comes 50 ms after
  // the last question.
  if (++callsSinceCheck_ < kCheckEvery && now - checkedAtMs_ < kCheckAfterMs) return;
  callsSinceCheck_ = 0;
  checkedAtMs_ = now;
  // While a lease is being broken the kernel gives the type it is going to.
  if (::fcntl(fd_, F_GETLEASE) != F_RDLCK) StopMapping();
}

Reader::Copied Reader::CopyOut(uint64_t offset, void* out, size_t size, bool mapped) const {
  // Compared by subtraction because offset + size could wrap: offset 100 with a size of 2^64 - 50
  // would add up to 50 and pass. The first test keeps fileSize_ - offset from going below zero.
  if (offset > fileSize_ || size > fileSize_ - offset) return Copied::kOutside;
  if (mapped)
    return size == 0 || mapping_.Copy(out, offset, size) ? Copied::kDone : Copied::kFaulted;
  auto* p = static_cast<uint8_t*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file now ends before fileSize_, the size taken at open. It has to count as a
    // failure, or the loop would ask for the same bytes forever.
    if (n <= 0) return Copied::kFailed;
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return Copied::kDone;
}

bool Reader::ReadAt(uint64_t offset, void* out, size_t size) {
  const Copied copied = CopyOut(offset, out, size, mapUsable_);
  // A fault in the mapping is a file cut short (or a page the system cannot
  // read): pread would find the same, so the mapping is left for good.
  if (copied == Copied::kFaulted) StopMapping();
  return copied == Copied::kDone;
}

const uint8_t* Reader::At(uint64_t offset, size_t size, std::vector<uint8_t>& buffer) {
  // Tested before the resize, so a length taken from a damaged file cannot allocate more than the
  // file's own size. The pointer returned is into buffer and lasts until that buffer is next
  // resized or refilled.
  if (offset > fileSize_ || size > fileSize_ - offset) return nullptr;
  buffer.resize(size);
  return ReadAt(offset, buffer.data(), size) ? buffer.data() : nullptr;
}

const uint8_t* Reader::Page(uint32_t physical) {
  if (physical == 0 || physical >= physicalPages_) return nullptr;
  if (cachedPage_ != physical) {
    page_.resize(layout_.pageSize);
    // Marked empty before the read, because a read that fails partway may already have overwritten
    // page_. Left as it was, the old number would vouch for mixed bytes at the next call.
    cachedPage_ = 0;
    if (!ReadAt(uint64_t{physical} * layout_.pageSize, page_.data(), page_.size())) return nullptr;
    cachedPage_ = physical;
  }
  return page_.data();
}

void Reader::Touch(const uint32_t* addresses, size_t count) {
  CheckLease();
  if (!mapUsable_) return;
  const uint8_t* map = mapping_.begin();
  const uint64_t length = layout_.physicalLength, size = fileSize_;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t address = addresses[i];
    if (address + length > size) continue;
    // Steps by 64-byte cache lines: at | 63 is the last byte of the current line and adding 1
    // gives the next line's start. A slot of 60 bytes at 100 is asked for at 100 and 128, and
    // stops before 192.
    for (uint64_t at = address; at < address + length; at = (at | 63) + 1)
      __builtin_prefetch(map + at);
    __builtin_prefetch(map + address + length - 1);
  }
}

int16_t Reader::Open(const std::string& path) {
  Close();
  message_.clear();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    // Kept at once, since building the message may allocate and change errno before strerror is
    // reached.
    const int e = errno;
    const int16_t why = e == ENOENT || e == ENOTDIR ? status::kFileNotFound
                        : e == EACCES               ? status::kPermissionDenied
                        : e == ENAMETOOLONG         ? status::kPathTooLong
                                                    : status::kIoError;
    return Fail(why, "cannot open " + path + ": " + std::strerror(e));
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return Fail(status::kIoError, path + " is not a regular file");
  }
  fileSize_ = static_cast<uint64_t>(st.st_size);
  // Mapped, the gets in key order copy a record out of the page cache instead
  // of asking the kernel for each. The lease, where the file can have one,
  // tells when another program wants to write or cut the file; its break is
  // told by a signal that is ignored unless handled (SIGURG), not the
  // default SIGIO, which would end the process: CheckLease asks instead.
  // Where the file cannot be mapped the reads go through pread.
  if (fileSize_ > 0 && fileSize_ <= kMaxMapped) {
    void* map = ::mmap(nullptr, static_cast<size_t>(fileSize_), PROT_READ, MAP_SHARED, fd_, 0);
    if (map != MAP_FAILED) {
      mapping_ = platform::GuardedMap(map, static_cast<size_t>(fileSize_));
      mapUsable_ = true;
      ::madvise(map, static_cast<size_t>(fileSize_), MADV_WILLNEED);
      // The signal is chosen before the lease is taken, so no break can arrive while SIGIO is
      // still the one to be sent. If either call fails the file stays mapped without a lease, and
      // guarded copies alone deal with a file cut short.
      leased_ = ::fcntl(fd_, F_SETSIG, SIGURG) == 0 && ::fcntl(fd_, F_SETLEASE, F_RDLCK) == 0;
      callsSinceCheck_ = 0;
      checkedAtMs_ = CoarseNowMs();
    }
  }
  // The size may have changed between the fstat and the mapping.
  if (mapUsable_ && (::fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) != fileSize_))
    StopMapping();
  uint8_t head[4096];
  const size_t headSize = static_cast<size_t>(std::min<uint64_t>(sizeof head, fileSize_));
  // The variable hides the namespace of the same name only where no :: follows; status::kOk still
  // finds the namespace.
  int16_t status = status::kOk;
  if (!ReadAt(0, head, headSize)) status = Fail(status::kIoError, "cannot read " + path);
  const Format format = Recognise(head, headSize);
  if (status == status::kOk && format == Format::kNone)
    status = Fail(status::kNotDataFile, "not a genuine record-manager file");
  // From here each step runs only if the earlier ones succeeded, and uses what they left: layout_
  // first, then the page kinds, then the 5.x deleted list. The count comes last because ScanPage
  // needs all of these to tell live slots from free ones.
  if (status == status::kOk) status = ReadControlRecord(head, headSize, format);
  CheckLease();
  if (status == status::kOk) status = format == Format::kV6 ? ReadPageTables() : FindDataPages();
  CheckLease();
  if (status == status::kOk && format == Format::kPre6) status = ReadDeletedChain();
  CheckLease();
  if (status == status::kOk) status = ReadCollations();
  if (status == status::kOk) status = CountRecords();
  if (status != status::kOk) {
    // A failed open leaves the reader closed, with only the text explaining why.
    const std::string why = message_;
    Close();
    message_ = why;
  }
  return status;
}

// Chooses the control record to trust, parses it into layout_ and derives the page count and
// dividers from it. In a 6.x file with usage counts 7 and 8 the second copy wins; with 8 and 7, or
// without the FC mark on the second, the first stands. Equal counts pass only if both copies are
// the same byte for byte.
int16_t Reader::ReadControlRecord(const uint8_t* head, size_t headSize, Format format) {
  const uint8_t* fcr = head;
  std::vector<uint8_t> second;
  if (format == Format::kV6 && headSize >= 0x0C) {
    // Two copies: the one with the higher usage count is current.
    const uint16_t pageSize = ReadLE16(head + 0x08);
    // head holds at most 4,096 bytes and the comparison below reads pageSize of them, so the page
    // size is bounded by both that limit and headSize. If this fails the second copy is not looked
    // at and the first goes to the parser.
    if (pageSize >= 512 && pageSize <= 4096 && headSize >= pageSize &&
        fileSize_ >= size_t{2} * pageSize) {
      second.resize(pageSize);
      if (!ReadAt(pageSize, second.data(), pageSize))
        return Damaged("cannot read its second control record");
      const bool valid = second[0] == 'F' && second[1] == 'C';
      const uint32_t first = ReadLE32(head + 4), other = ReadLE32(second.data() + 4);
      if (valid && other == first && std::memcmp(head, second.data(), pageSize) != 0)
        return Damaged("its two control records have the same usage count");
      if (valid && other > first) {
        fcr = second.data();
        headSize = pageSize;
      }
    }
  }
  // The parser writes message_ itself, so its status is passed on without Fail.
  if (int16_t st = ParseControlRecord(fcr, headSize, format, layout_, message_)) return st;
  if (format == Format::kV6 && ReadLE16(head + 0x08) != layout_.pageSize)
    return Damaged("its two control records give different page sizes");
  // Only whole pages count: 10,300 bytes in pages of 1,024 make 10 pages, and the 60 bytes left
  // over belong to none. The cap keeps the narrowing cast from dropping high bits before the size
  // limit is tested.
  physicalPages_ =
      static_cast<uint32_t>(std::min<uint64_t>(fileSize_ / layout_.pageSize, 0xFFFFFFFFu));
  byPage_ = Divider(layout_.pageSize);
  bySlot_ = Divider(layout_.physicalLength);
  if (uint64_t{layout_.pageCount} * layout_.pageSize > fileSize_)
    return Damaged("the file is shorter than its control record says (" +
                   std::to_string(layout_.pageCount) + " pages of " +
                   std::to_string(layout_.pageSize) + " bytes)");
  // With pages of 4,096 bytes, 524,287 pages pass and 524,288 are refused, since they make exactly
  // 2^31. The uint32_t products of page and page size in later code rely on this.
  if (uint64_t{physicalPages_} * layout_.pageSize > kMaxAddress)
    return Fail(status::kNotDataFile, "genuine file too large: more than 2 GB");
  return status::kOk;
}

// The quotient rounds down, so 2,047 data pages give one part and 3,000 give two. 10,000 would
// give nine, which is cut to four or to the number of hardware threads if that is lower.
unsigned Reader::PartsFor(size_t pages) {
  return static_cast<unsigned>(
      std::min<size_t>({kMaxScanThreads, platform::HardwareThreads(),
                        std::max<size_t>(1, pages / kPagesPerScanThread)}));
}

int16_t Reader::CountRecords() {
  // A large file is counted by several threads, each its own range of pages.
  const size_t dataPages =
      static_cast<size_t>(std::count(kind_.begin(), kind_.end(), static_cast<uint8_t>('D')));
  const unsigned parts = PartsFor(dataPages);
  // Aligned to a cache line so that threads adding to neighbouring counters do not keep taking the
  // same line from each other.
  struct alignas(64) Count {
    uint64_t found = 0;
  };
  std::vector<Count> counts(parts);
  if (int16_t st = ScanParts(SplitPages(parts), [&counts](unsigned part, uint32_t, const uint8_t*) {
        ++counts[part].found;
      }))
    return st;
  uint64_t found = 0;
  for (const Count& c : counts) found += c.found;
  if (found != layout_.recordCount)
    return Damaged("its pages hold " + std::to_string(found) +
                   " records, its control record says " + std::to_string(layout_.recordCount));
  return status::kOk;
}

// True for the exact start of a slot in a data page, whether or not the slot is in use. With pages
// of 1,024 and slots of 100 bytes, 2,154 is page 2, offset 106, so slot 1; 2,150 leaves a
// remainder of 96 and is refused. The order of tests matters: the page bound comes before kind_ is
// indexed, and at >= 6 before 6 is taken away.
bool Reader::IsSlotAddress(uint32_t address) const {
  const uint32_t page = byPage_.Quotient(address), at = address - page * layout_.pageSize;
  return page < physicalPages_ && kind_[page] == 'D' && at >= 6 && bySlot_.Remainder(at - 6) == 0 &&
         at + layout_.physicalLength <= layout_.pageSize;
}

bool Reader::IsDeleted(uint32_t address) const {
  return std::binary_search(deleted_.begin(), deleted_.end(), address);
}

// Visits the live slots of one page, once the page header proves to be the one expected there.
// nextDeleted is a position in the sorted deleted_ list that moves along with the addresses, which
// spares a search for each slot. It therefore has to be carried from page to page, with pages
// given in rising order.
template <class Visit>
int16_t Reader::ScanPage(uint32_t physical, const uint8_t* page, size_t& nextDeleted,
                         const Visit& visit, std::string& why) const {
  const bool v6 = layout_.format == Format::kV6;
  if (v6 ? page[1] != 'D' || HeaderPageNumber(page) != logicalOf_[physical]
         : SwappedLong(page) != physical) {
    why = DamagedText("data page " + std::to_string(physical) + " does not carry its page number");
    return status::kIoError;
  }
  const uint16_t size = layout_.physicalLength;
  const uint32_t slots = SlotsPerPage();
  const uint32_t base = physical * layout_.pageSize;
  for (uint32_t s = 0; s < slots; ++s) {
    const uint8_t* slot = page + 6 + size_t{s} * size;
    const uint32_t address = base + 6 + s * size;
    if (v6) {
      if (ReadLE16(slot) == 0) continue;  // a free slot
    } else {
      // An all-zero slot leaves here without moving nextDeleted, even if it is listed as deleted;
      // the loop below catches up at the next slot that is not zero. A deleted slot may still hold
      // old bytes, which is why the list is needed too.
      if (AllZero(slot, size)) continue;  // never held a record
      while (nextDeleted < deleted_.size() && deleted_[nextDeleted] < address) ++nextDeleted;
      if (nextDeleted < deleted_.size() && deleted_[nextDeleted] == address) continue;
    }
    visit(address, slot + layout_.RecordOffset());
  }
  return status::kOk;
}

template <class Visit>
int16_t Reader::ScanRange(uint32_t first, uint32_t end, bool onCaller, bool mapped,
                          std::vector<uint8_t>& chunk, const Visit& visit, std::string& why,
                          bool& faulted) {
  const uint32_t pageSize = layout_.pageSize;
  // 16 pages of 4,096 bytes, or 128 of 512. The lower bound of 1 keeps the scan moving if a page
  // were larger than a chunk.
  const uint32_t perChunk = std::max<uint32_t>(1, kChunkBytes / pageSize);
  // The deleted slots from the range's first page on.
  size_t nextDeleted = static_cast<size_t>(
      std::lower_bound(deleted_.begin(), deleted_.end(), uint64_t{first} * pageSize) -
      deleted_.begin());
  for (uint32_t p = first; p < end;) {
    if (onCaller) CheckLease();
    if (kind_[p] != 'D') {
      ++p;
      continue;
    }
    // Neighbouring data pages are read in one go: if pages 5 to 7 are data and 8 is not, a run of
    // 3 is read at page 5 and the scan goes on at 8. A run stops at end, so it does not reach into
    // another thread's range.
    uint32_t run = 1;
    while (run < perChunk && p + run < end && kind_[p + run] == 'D') ++run;
    const uint64_t offset = uint64_t{p} * pageSize;
    const size_t bytes = size_t{run} * pageSize;
    bool read = false;
    // At may call StopMapping and so change the reader, which is allowed on its own thread only. A
    // worker uses the const CopyOut with the mapped value it was given, and reports a fault for
    // ScanParts to act on.
    if (onCaller) {
      read = At(offset, bytes, chunk) != nullptr;
    } else {
      chunk.resize(bytes);
      const Copied copied = CopyOut(offset, chunk.data(), bytes, mapped);
      faulted = copied == Copied::kFaulted;
      read = copied == Copied::kDone;
    }
    if (!read) {
      why = DamagedText("cannot read data page " + std::to_string(p));
      return status::kIoError;
    }
    for (uint32_t i = 0; i < run; ++i)
      if (int16_t st =
              ScanPage(p + i, chunk.data() + size_t{i} * pageSize, nextDeleted, visit, why))
        return st;
    p += run;
  }
  return status::kOk;
}

int16_t Reader::Scan(const Visitor& visit) {
  if (fd_ < 0) return Fail(3, "file not open");
  std::string why;
  bool faulted = false;
  // On the caller's thread ScanRange goes by mapUsable_ as it stands at each chunk, not by the
  // value passed here, so a lease broken midway moves the rest of the scan to pread. Records are
  // handed out from chunk_: a visitor may call Read, which has other buffers, but not Scan.
  if (int16_t st = ScanRange(0, physicalPages_, true, mapUsable_, chunk_, visit, why, faulted))
    return Fail(st, std::move(why));
  return status::kOk;
}

// Part k begins at data page dataPages * k / parts, rounded down: 10 data pages in 4 parts begin
// at 0, 2, 5 and 7. Pages that hold no data before the first data page fall to part 0. With more
// parts than data pages the last parts are empty ranges at the end of the file.
std::vector<uint32_t> Reader::SplitPages(unsigned parts) const {
  parts = std::max(1u, parts);
  const size_t dataPages =
      static_cast<size_t>(std::count(kind_.begin(), kind_.end(), static_cast<uint8_t>('D')));
  std::vector<uint32_t> bounds{0};
  size_t seen = 0;
  for (uint32_t p = 0; p < physicalPages_ && bounds.size() < parts; ++p) {
    if (kind_[p] != 'D') continue;
    // Page p is data page number `seen`: part k begins at data page
    // dataPages * k / parts.
    if (seen > 0 && seen >= dataPages * bounds.size() / parts) bounds.push_back(p);
    ++seen;
  }
  while (bounds.size() < parts) bounds.push_back(physicalPages_);
  bounds.push_back(physicalPages_);
  return bounds;
}

// With one range or none this is a plain Scan of the whole file, whatever the bounds say, so the
// bounds are expected to come from SplitPages and cover all pages. Otherwise each part has its own
// chunk and its own result, and the visitor must cope with being called from several threads at
// once.
int16_t Reader::ScanParts(const std::vector<uint32_t>& bounds, const PartVisitor& visit) {
  if (fd_ < 0) return Fail(3, "file not open");
  const unsigned parts = bounds.size() < 2 ? 0u : static_cast<unsigned>(bounds.size() - 1);
  if (parts <= 1)
    return Scan([&visit](uint32_t address, const uint8_t* record) { visit(0, address, record); });
  CheckLease();
  // Taken once for all parts, so no worker looks at mapUsable_. The lease is not asked about again
  // until the parts are done.
  const bool mapped = mapUsable_;
  struct Part {
    int16_t status = status::kOk;
    bool faulted = false;
    std::string why;
  };
  std::vector<Part> results(parts);
  auto scan = [&](unsigned t) {
    std::vector<uint8_t> chunk;
    Part& r = results[t];
    r.status = ScanRange(
        bounds[t], bounds[t + 1], false, mapped, chunk,
        [&visit, t](uint32_t address, const uint8_t* record) { visit(t, address, record); }, r.why,
        r.faulted);
  };
  platform::RunParts(parts, scan);
  for (const Part& r : results)
    if (r.faulted) StopMapping();
  // The parts lie in rising page order, so the first failed one holds the lowest failing page, the
  // same one a single-threaded Scan would have stopped at.
  for (Part& r : results)
    if (r.status != status::kOk) return Fail(r.status, std::move(r.why));
  CheckLease();
  return status::kOk;
}

// Leaves the slot's bytes at slotAt_ for Read and ReadWhole. They lie in slot_, apart from the
// page cache, so following a variable chain does not overwrite them. A free slot gets the same
// status as an address that is no slot at all.
int16_t Reader::ReadSlot(uint32_t address) {
  if (fd_ < 0) return Fail(3, "file not open");
  if (!IsSlotAddress(address)) return Fail(status::kBadRecordAddress, "no record at that address");
  slotAt_ = At(address, layout_.physicalLength, slot_);
  if (slotAt_ == nullptr) return Damaged("cannot read a record");
  const bool free = layout_.format == Format::kV6
                        ? ReadLE16(slotAt_) == 0
                        : AllZero(slotAt_, layout_.physicalLength) || IsDeleted(address);
  if (free) return Fail(status::kBadRecordAddress, "no record at that address");
  return status::kOk;
}

int16_t Reader::ReadVariable(const uint8_t* slot, VariableSink& sink) {
  // The chain's pages: 6.x numbers them logically, 5.x physically.
  struct Pages final : VariablePages {
    explicit Pages(Reader& r) : reader(r) {}
    const uint8_t* VariablePage(uint32_t page, uint32_t& physical, std::string& why) override {
      const Layout& layout = reader.layout_;
      physical = page;
      if (layout.format == Format::kV6) {
        // A logical page past the table and one the table maps to nothing both become 0, which the
        // next test refuses before kind_ is indexed.
        physical = page < reader.physicalOf_.size() ? reader.physicalOf_[page] : 0;
        if (physical == 0 || reader.kind_[physical] != 'V') {
          why = "a record points at logical page " + std::to_string(page) +
                ", which is not a variable page";
          return nullptr;
        }
      } else if (page == 0 || page >= layout.pageCount || reader.kind_[page] == 'D') {
        why = "a record points at page " + std::to_string(page) + ", which is not a variable page";
        return nullptr;
      }
      // The pointer is into the reader's single cached page, so it holds only until a different
      // page is asked for.
      const uint8_t* p = reader.Page(physical);
      if (p == nullptr) why = "cannot read variable page " + std::to_string(physical);
      return p;
    }
    Reader& reader;
  } pages(*this);
  std::string why;
  if (ReadVariableChain(layout_, slot + layout_.VariablePointerOffset(), pages, sink, why) != 0)
    return Damaged(why);
  return status::kOk;
}

// Tries the short way for a fixed-length record. An empty answer means nothing was done and Read
// must take the long way; a status, even a failure, is final. Records with variable parts are left
// out because their chains are followed through the page cache.
std::optional<int16_t> Reader::ReadMapped(uint32_t address, uint8_t* out, size_t capacity,
                                          size_t& length) {
  const uint16_t fixed = layout_.recordLength, size = layout_.physicalLength;
  if (!mapUsable_ || layout_.variable || capacity < fixed) return std::nullopt;
  const bool v6 = layout_.format == Format::kV6;
  if (!IsSlotAddress(address) || (!v6 && IsDeleted(address)))
    return Fail(status::kBadRecordAddress, "no record at that address");
  // A slot lies inside a data page, inside the file.
  const uint8_t* slot = mapping_.begin() + address;
  const uint8_t* record = slot + layout_.RecordOffset();
  bool live = false;
  // Only plain loads and a copy run inside the guard, with no allocation, since a fault ends the
  // run partway. live tells a free slot, where the run succeeds without copying, from a fault.
  // After a fault out may be partly written, but length is still 0.
  auto copy = [slot, record, out, fixed, size, v6, &live] {
    if (v6 ? ReadLE16(slot) == 0 : AllZero(slot, size)) return;
    std::memcpy(out, record, fixed);
    live = true;
  };
  if (!mapping_.Run(copy)) {
    StopMapping();
    return Damaged("cannot read a record");
  }
  if (!live) return Fail(status::kBadRecordAddress, "no record at that address");
  length = fixed;
  return status::kOk;
}

int16_t Reader::Read(uint32_t address, uint8_t* out, size_t capacity, size_t& length) {
  length = 0;
  CheckLease();
  if (const std::optional<int16_t> mapped = ReadMapped(address, out, capacity, length))
    return *mapped;
  if (int16_t st = ReadSlot(address)) return st;
  const uint16_t fixed = layout_.recordLength;
  // Tested after ReadSlot, so a bad address is reported ahead of a short buffer. ReadMapped
  // declines short buffers, which keeps that order the same for mapped files.
  if (capacity < fixed)
    return Fail(status::kDataBufferTooShort, "the data buffer is shorter than the record");
  std::memcpy(out, slotAt_ + layout_.RecordOffset(), fixed);
  // The sink starts with the fixed part counted as written: a record of 100 fixed bytes and a
  // buffer of 300 leave room for 200 variable ones. If the fixed part already fills the buffer the
  // chain is not followed at all.
  VariableSink sink{out, capacity, fixed, nullptr};
  if (layout_.variable && !sink.Full())
    if (int16_t st = ReadVariable(slotAt_, sink)) return st;
  length = sink.length;
  return status::kOk;
}

// Collects into a string, so no capacity cuts the variable part short. If the chain fails, out may
// still hold the fixed part, so the status has to be looked at before the contents.
int16_t Reader::ReadWhole(uint32_t address, std::string& out) {
  out.clear();
  CheckLease();
  if (int16_t st = ReadSlot(address)) return st;
  out.assign(reinterpret_cast<const char*>(slotAt_ + layout_.RecordOffset()), layout_.recordLength);
  VariableSink sink{nullptr, 0, 0, &out};
  if (layout_.variable)
    if (int16_t st = ReadVariable(slotAt_, sink)) return st;
  return status::kOk;
}

}  // namespace hv::genuine
