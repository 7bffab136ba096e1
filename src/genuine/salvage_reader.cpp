// The salvage reader's open: the control record (either copy, or the page
// structure and the definition), the collating sequences and the new file's
// layout.
#include "genuine/salvage_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "genuine/bytes.h"
#include "genuine/genuine_file.h"
#include "platform/record_codes.h"

namespace hv::genuine {
namespace {

constexpr size_t kMaxPageSize = 4096;

// Accepts multiples of 512 up to 4096: 1536 passes, 1000 and 0 do not. It screens sizes taken from
// bytes that may be damaged before they are used.
bool PlausiblePageSize(uint32_t size) { return size >= 512 && size <= 4096 && size % 512 == 0; }

std::string At(uint64_t offset) { return "at offset " + std::to_string(offset); }

}  // namespace

// One copy of the control record as read and checked.
struct SalvageReader::ControlCopy {
  bool valid = false;
  bool refused = false;  // a sound copy of a kind this reader cannot read
  uint64_t offset = 0;
  // The higher count marks the newer copy; it stays 0 for files before 6.x, which have no second
  // copy to compare.
  uint32_t usage = 0;
  Layout layout;
  // Why the copy cannot be used; it ends up in the findings or in the error message.
  std::string why;
};

// Open leaves the descriptor open when a later step fails, so closing it is left to this
// destructor.
SalvageReader::~SalvageReader() {
  if (fd_ >= 0) ::close(fd_);
}

int16_t SalvageReader::Fail(int16_t status, std::string text) {
  message_ = std::move(text);
  return status;
}

// Reads all the bytes or returns false; a range that passes the end of the file is refused before
// any read. On failure the buffer may be partly filled.
bool SalvageReader::ReadAt(uint64_t offset, void* out, size_t size) const {
  // Testing the offset first keeps size_ - offset from wrapping, and no sum is formed that could
  // overflow.
  if (offset > size_ || size > size_ - offset) return false;
  auto* p = static_cast<uint8_t*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero here means the file has become shorter since its size was taken; without this the loop
    // would not end.
    if (n <= 0) return false;
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The order of steps matters: the control record gives the page size, the page search then fills
// kind_ and logicalOf_, the collations are read from the pages so marked, and the target comes
// last because reading the collations may still switch to the definition.
int16_t SalvageReader::Open(const std::string& path, const SalvageOptions& options) {
  options_ = options;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    const int e = errno;
    return Fail(e == ENOENT || e == ENOTDIR ? status::kFileNotFound : status::kIoError,
                "cannot open " + path + ": " + std::strerror(e));
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
    return Fail(status::kIoError, path + " is not a regular file");
  size_ = static_cast<uint64_t>(st.st_size);
  if (size_ > 0x7FFFFFFF) return Fail(status::kNotDataFile, "genuine file too large: over 2 GB");
  if (int16_t st2 = FindControlRecord()) return st2;
  // A partial page at the end is not counted: 10000 bytes at 4096 a page make 2 pages.
  pages_ = static_cast<uint32_t>(size_ / layout_.pageSize);
  if (layout_.format == Format::kV6) {
    FindPages6();
  } else {
    FindPages5();
    // Must follow FindPages5, since a chain address counts as a slot only on a page already marked
    // as data.
    ReadDeletedChain();
  }
  if (int16_t st2 = ReadCollations()) return st2;
  return MakeTarget();
}

// Never fails outright: a copy that is not valid comes back with its reason in why, and the caller
// decides what to do with it.
SalvageReader::ControlCopy SalvageReader::ReadCopy(uint64_t offset, size_t size,
                                                   Format format) const {
  ControlCopy copy;
  copy.offset = offset;
  std::vector<uint8_t> bytes(size);
  if (size < 512 || !ReadAt(offset, bytes.data(), size)) {
    copy.why = "it cannot be read";
    return copy;
  }
  if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) {
    copy.why = "it is all zeros";
    return copy;
  }
  const Format found = Recognise(bytes.data(), size);
  if (found != format) {
    copy.why = found == Format::kNone ? "it does not begin as one" : "it is of another version";
    return copy;
  }
  const int16_t st = ParseControlRecord(bytes.data(), size, format, copy.layout, copy.why);
  copy.valid = st == status::kOk;
  // A sound copy of a file this reader refuses (compressed, a later
  // version): its page size is plausible; damaged bytes seldom are.
  copy.refused = st == status::kNotDataFile && PlausiblePageSize(ReadLE16(bytes.data() + 0x08));
  copy.usage = format == Format::kV6 ? ReadLE32(bytes.data() + 4) : 0;
  return copy;
}

// The second copy of a 6.x control record, found at each page size in turn
// when the first copy cannot say which.
SalvageReader::ControlCopy SalvageReader::FindSecondCopy() const {
  // The second copy starts one page into the file, so the size tried is also its offset.
  // FindControlRecord compares this text to learn that nothing was found, so the two must stay the
  // same.
  ControlCopy best;
  best.why = "it cannot be found";
  for (uint32_t size = 512; size <= kMaxPageSize; size += 512) {
    if (size_ < uint64_t{2} * size) break;
    ControlCopy copy = ReadCopy(size, size, Format::kV6);
    // A valid copy must name the very page size it was found at and ends the search. Failing that,
    // the first refused copy is kept, so that its reason can be reported.
    if ((copy.valid && copy.layout.pageSize == size) || (copy.refused && !best.refused)) {
      best = std::move(copy);
      if (best.valid) break;
    }
  }
  return best;
}

// The higher usage count of the two copies of the first page allocation table, or 0 when neither
// can be read; with 0, UseCopy takes any control copy as current.
uint32_t SalvageReader::TableUsage(uint16_t pageSize) const {
  uint32_t usage = 0;
  for (uint64_t page : {2u, 3u}) {
    uint8_t head[8];
    if (ReadAt(page * pageSize, head, sizeof head) && head[0] == 'P' && head[1] == 'P')
      usage = std::max(usage, ReadLE32(head + 4));
  }
  return usage;
}

int16_t SalvageReader::FindControlRecord() {
  uint8_t head[16] = {};
  if (!ReadAt(0, head, std::min<uint64_t>(sizeof head, size_)) || size_ < 512)
    return Fail(status::kIoError, "the file is too short to be a genuine file");
  const Format format = Recognise(head, sizeof head);
  const uint16_t firstSize = ReadLE16(head + 0x08);
  ControlCopy first;
  if (format != Format::kNone)
    first = ReadCopy(0, PlausiblePageSize(firstSize) ? firstSize : 512, format);
  // A file before 6.x has a single control record, so a valid one settles the matter.
  if (format == Format::kPre6 && first.valid) return UseCopy(first, true);
  // 6.x (or bytes that do not say): the two copies.
  ControlCopy second = first.valid
                           ? ReadCopy(first.layout.pageSize, first.layout.pageSize, Format::kV6)
                           : FindSecondCopy();
  // On equal counts the first copy is taken.
  if (first.valid && second.valid)
    return UseCopy(second.usage > first.usage ? second : first, false);
  if (first.valid || second.valid) {
    const ControlCopy& good = first.valid ? first : second;
    const ControlCopy& bad = first.valid ? second : first;
    findings_.notes.push_back("the copy of its control record " + At(bad.offset) +
                              " is unusable (" + bad.why + "); the copy " + At(good.offset) +
                              " is used");
    return UseCopy(good, true);
  }
  // The definition is tried only after both copies have failed, because it replaces the file's own
  // keys and record length.
  if (options_.definition != nullptr) return FromStructure();
  const ControlCopy& refused = first.refused ? first : second;
  if (refused.refused) return Fail(status::kNotDataFile, refused.why);
  // The file is called foreign only when its start is not recognised and no second copy turned up;
  // otherwise it is treated as damaged, and the message asks for a definition.
  if (format == Format::kNone && !second.refused && second.why == "it cannot be found")
    return Fail(status::kNotDataFile,
                "not a genuine record-manager file, nor one whose control records can be found");
  return Fail(status::kIoError,
              "no copy of its control record can be read (" + first.why +
                  "): give its definition (--dictionary, --definition) to read its pages");
}

int16_t SalvageReader::UseCopy(const ControlCopy& copy, bool onlyCopy) {
  layout_ = copy.layout;
  controlUsage_ = copy.usage;
  // What remains of the slot after the record, its variable part's pointer and its offset is links
  // of 4 bytes: 16 bytes left give 4 links, two for each key with duplicates.
  const uint32_t extra = layout_.physicalLength - layout_.recordLength -
                         (layout_.variable ? 4u : 0u) - layout_.RecordOffset();
  duplicateLinks_ = extra / 4u;
  // A file cut short keeps its claimed size: 100 pages of 4096 bytes claim 409600 even when 300000
  // are left.
  claimedSize_ = std::max<uint64_t>(size_, uint64_t{layout_.pageCount} * layout_.pageSize);
  findings_.countKnown = true;
  findings_.claimedRecords = layout_.recordCount;
  // With one copy left, it is the current one when it is as new as the page
  // tables (their usage counts go up together).
  findings_.countCurrent =
      layout_.format == Format::kPre6 || !onlyCopy || copy.usage >= TableUsage(layout_.pageSize);
  if (!findings_.countCurrent)
    findings_.notes.push_back(
        "the copy used is older than the page tables: its record count may be out of date");
  for (const std::string& w : layout_.warnings) findings_.notes.push_back(w);
  return status::kOk;
}

int16_t SalvageReader::ReadCollations() {
  // The layout built from the page structure has no segments of its own; the definition brings the
  // keys.
  if (fromDefinition_) return status::kOk;
  std::vector<uint8_t> page(layout_.pageSize);
  for (uint32_t p = 1; p < pages_; ++p) {
    if (kind_[p] != 'A' || !ReadAt(uint64_t{p} * layout_.pageSize, page.data(), page.size()))
      continue;
    Collation c;
    // Pages of 6.x files move, so they go by logical number; in older files the place in the file
    // is the number.
    const uint32_t number = layout_.format == Format::kV6 ? logicalOf_[p] : p;
    if (ParseCollationPage(page.data(), layout_.format, number, c))
      layout_.collations.push_back(std::move(c));
  }
  const auto count = static_cast<uint16_t>(layout_.collations.size());
  for (KeySegment& s : layout_.segments) {
    if (!(s.flags & kKeyAlternate)) continue;
    // Numbers count from 1, and older files use their first sequence. A 6.x segment with number 0
    // gets the sequence if there is exactly one; number 2 of two becomes index 1.
    uint16_t n = layout_.format == Format::kV6 ? s.collationNumber : 1;
    if (n == 0 && count == 1) n = 1;
    if (n > 0 && n <= count) {
      s.collation = static_cast<int16_t>(n - 1);
      continue;
    }
    const engine::FileLayout* def = options_.definition;
    // The definition can stand in for the keys only if its records are as long as the file's, or
    // its key offsets could point at other data.
    if (def != nullptr && def->recordLength != layout_.recordLength)
      return Fail(status::kIoError, "the collating sequence of key " + std::to_string(s.key) +
                                        " cannot be read, and the definition's records (" +
                                        std::to_string(def->recordLength) +
                                        " bytes) are not the file's");
    if (def == nullptr)
      return Fail(status::kIoError, "the collating sequence of key " + std::to_string(s.key) +
                                        " cannot be read: give the definition (--dictionary) "
                                        "for its keys");
    findings_.notes.push_back("a collating sequence cannot be read: the keys are the definition's");
    // Makes MakeTarget take the definition; the segments not yet looked at no longer matter, hence
    // the return.
    fromDefinition_ = true;
    return status::kOk;
  }
  return status::kOk;
}

int16_t SalvageReader::MakeTarget() {
  // The definition is not null here: fromDefinition_ is set only on paths that have checked it.
  // The checks below apply to a supplied definition as much as to the file's own layout.
  target_ = fromDefinition_ ? *options_.definition : EngineLayoutOf(layout_);
  for (size_t k = 0; k < target_.keys.size(); ++k)
    if (!KeyUsable(target_.keys[k]))
      return Fail(status::kNotDataFile,
                  "key " + std::to_string(k) + " has a type the engine's files cannot order");
  if (target_.recordLength < engine::kMinRecordLength ||
      target_.recordLength > engine::kMaxRecordLength)
    return Fail(status::kNotDataFile, "record length " + std::to_string(target_.recordLength) +
                                          " does not fit the engine's files");
  return status::kOk;
}

}  // namespace hv::genuine
