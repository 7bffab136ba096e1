// The reader on files written to order: deleted records, free slots,
// stale copies and shadow pages, several page allocation tables, variable
// parts spread over pages, and the files it must refuse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>

#include "genuine/bytes.h"
#include "genuine/reader.h"
#include "platform/record_codes.h"
#include "testing/fakes.h"
#include "testing/synthetic_genuine_file.h"

namespace hv::genuine {
namespace {

// The offset counts from 0 within the record. The collation keeps its default, so a test with
// collating sequences sets it afterwards.
KeySegment Segment(int16_t key, uint16_t offset, uint16_t length, uint16_t flags,
                   uint8_t type = 0) {
  KeySegment s;
  s.key = key;
  s.offset = offset;
  s.length = length;
  s.flags = flags;
  s.extendedType = type;
  return s;
}

// Record i: its number in bytes 0-3, a fill byte, and when variable a
// variable part of (i * 37) % limit bytes.
void MakeRecord(size_t i, uint16_t length, bool variable, size_t limit, std::string& out) {
  // The length must be at least 4 for the number, and the limit above 0 when variable. Record 300
  // with limit 2500 is filled with 'o', starts with the bytes 2C 01 00 00 and gets 11100 % 2500 =
  // 1100 variable bytes.
  out.assign(length, static_cast<char>('a' + i % 26));
  // Low byte first, so that ReadLE32 on a scanned record gives its number back.
  for (int b = 0; b < 4; ++b) out[b] = static_cast<char>(i >> (8 * b));
  if (variable)
    for (size_t k = 0; k < (i * 37) % limit; ++k) out += static_cast<char>(k * 7 + i);
}

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Case {
  Format format;
  uint16_t pageSize;
  uint16_t recordLength;
  bool variable;
  size_t count;
  // The modulus for MakeRecord: variable parts are shorter than this. It is 0 where there is no
  // variable part and it goes unused.
  size_t variableLimit;
};

// Each file is written once and opened twice. Scan pairs every record number with its address,
// ReadWhole must then return what the generator made for that number, and Read is tried on live
// slots and on the empty slots behind them.
TEST(GenuineSynthetic, EveryLiveRecordComesBackWhole) {
  // In the second case record 67 has 67 * 37 = 2479 variable bytes, more than two pages of 1024.
  // The last case never reaches its limit: its longest part is 49 * 37 = 1813 bytes.
  const Case cases[] = {
      {Format::kPre6, 512, 40, false, 300, 0},    {Format::kPre6, 1024, 12, true, 400, 2500},
      {Format::kV6, 4096, 100, false, 500, 0},    {Format::kV6, 512, 30, true, 300, 1500},
      {Format::kV6, 512, 100, false, 2000, 0},  // several page allocation tables
      {Format::kPre6, 4096, 300, true, 50, 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.format) << " page " << c.pageSize << " count " << c.count);
    SyntheticFile spec;
    spec.format = c.format;
    spec.pageSize = c.pageSize;
    spec.recordLength = c.recordLength;
    spec.variable = c.variable;
    // Key 0 is the record number and unique. Key 1 covers two fill bytes, which take 26 values at
    // most, so it has to allow duplicates.
    spec.segments = {Segment(0, 0, 4, kKeyExtended, 14), Segment(1, 4, 2, kKeyDuplicates)};
    std::set<size_t> deleted;
    // Records 3, 10, 17 and so on. Of 300 records 43 are deleted, which leaves 257.
    for (size_t i = 3; i < c.count; i += 7) deleted.insert(i);
    hv::testing::TempDir dir;
    const std::string path = dir.path() + "SYNTH.DAT";
    // The same generator writes the file and later gives the expected bytes.
    const auto source = [&](size_t i, std::string& out) {
      MakeRecord(i, c.recordLength, c.variable, c.variableLimit, out);
    };
    WriteSyntheticFile(path, spec, c.count, source, deleted);
    // Read with a lease, and without one: the file open for writing here
    // cannot be leased; both read the mapping.
    for (bool heldForWriting : {false, true}) {
      SCOPED_TRACE(heldForWriting ? "unleased" : "leased");
      const int writer = heldForWriting ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC) : -1;
      ASSERT_EQ(writer >= 0, heldForWriting);
      Reader r;
      ASSERT_EQ(r.Open(path), 0) << r.message();
      EXPECT_TRUE(r.mapped());
      EXPECT_EQ(r.leased(), !heldForWriting);
      EXPECT_EQ(r.layout().recordCount, c.count - deleted.size());
      std::vector<std::pair<size_t, uint32_t>> found;  // record number, address
      uint32_t previous = 0;
      ASSERT_EQ(r.Scan([&](uint32_t a, const uint8_t* p) {
        EXPECT_GT(a, previous);  // physical order
        previous = a;
        found.emplace_back(ReadLE32(p), a);
      }),
                0);
      ASSERT_EQ(found.size(), c.count - deleted.size());
      // Sorted by record number, the first of the pair, so that the loop below can go through
      // found and the numbers side by side without relying on where the file put each record.
      std::sort(found.begin(), found.end());
      size_t next = 0;
      std::string expected, whole;
      for (size_t i = 0; i < c.count; ++i) {
        // A deleted number must have no entry in found; next moves on for live records only, and
        // the number check below fails if one came back.
        if (deleted.count(i)) continue;
        ASSERT_EQ(found[next].first, i);
        source(i, expected);
        ASSERT_EQ(r.ReadWhole(found[next].second, whole), 0) << r.message();
        ASSERT_EQ(whole, expected) << "record " << i;
        ++next;
      }
      // A get into a buffer of the fixed part: the fixed part of a live
      // record; 43 for the slot after it when that holds none (deleted,
      // freed or never used), with the buffer left as it was.
      std::set<uint32_t> live;
      for (const auto& f : found) live.insert(f.second);
      const uint16_t slot = r.layout().physicalLength;
      size_t empty = 0;
      for (const auto& [i, address] : found) {
        std::string out(c.recordLength, '#');
        size_t length = 0;
        ASSERT_EQ(r.Read(address, reinterpret_cast<uint8_t*>(out.data()), out.size(), length), 0);
        source(i, expected);
        ASSERT_EQ(out, expected.substr(0, c.recordLength)) << "record " << i;
        const uint32_t after = address + slot;
        // Skips the slot behind when it is live, or when it would run past the end of its page and
        // so is no slot.
        if (live.count(after) || after % c.pageSize + slot > c.pageSize) continue;
        // Filled afresh, since the get above put a record there; any byte written by the refused
        // get then shows.
        out.assign(c.recordLength, '#');
        EXPECT_EQ(r.Read(after, reinterpret_cast<uint8_t*>(out.data()), out.size(), length),
                  status::kBadRecordAddress)
            << after;
        EXPECT_EQ(out, std::string(c.recordLength, '#'));
        ++empty;
      }
      // Guards against a loop that skips everything. Deleted records stand seven apart, so most
      // have a live one before them; with 43 deleted at least 21 empty slots must have been tried.
      EXPECT_GE(empty, deleted.size() / 2);
      EXPECT_TRUE(r.mapped());
      if (writer >= 0) ::close(writer);
    }
  }
}

// A 6.x file with two collating sequences whose keys name them by number.
SyntheticFile TwoCollations(uint16_t secondKeyNumber) {
  // The parameter counts sequences from 1, the collation field from 0: 2 gives index 1, LOWER,
  // while 3 gives index 2, which a file with two sequences does not have.
  SyntheticFile spec;
  spec.recordLength = 20;
  Collation upper, lower;
  upper.name = "UPPER";
  lower.name = "LOWER";
  for (int i = 0; i < 256; ++i) {
    // Values 0 to 255 are all valid arguments for toupper and tolower, so the whole table can be
    // filled this way.
    upper.table[i] = static_cast<uint8_t>(std::toupper(i));
    lower.table[i] = static_cast<uint8_t>(std::tolower(i));
  }
  spec.collations = {upper, lower};
  spec.segments = {Segment(0, 0, 10, kKeyAlternate), Segment(1, 10, 10, kKeyAlternate)};
  spec.segments[0].collation = 0;
  spec.segments[1].collation = static_cast<int16_t>(secondKeyNumber - 1);
  return spec;
}

// The file is written first with a second key that names an existing sequence, then again with one
// that names a third. The first must resolve to indexes 0 and 1, the second must fail on opening.
TEST(GenuineSynthetic, KeysFindTheCollatingSequenceTheyName) {
  hv::testing::TempDir dir;
  const std::string path = dir.path() + "ACS.DAT";
  const auto source = [](size_t, std::string& out) { out = "Name"; };
  WriteSyntheticFile(path, TwoCollations(2), 3, source);
  Reader r;
  ASSERT_EQ(r.Open(path), 0) << r.message();
  ASSERT_EQ(r.layout().collations.size(), 2u);
  EXPECT_EQ(r.layout().segments[0].collation, 0);
  EXPECT_EQ(r.layout().segments[1].collation, 1);
  EXPECT_EQ(r.layout().collations[1].name, "LOWER");
  // Closed first: the write would wait for the reader's lease to break.
  r.Close();
  WriteSyntheticFile(path, TwoCollations(3), 3, source);
  EXPECT_EQ(r.Open(path), status::kIoError);
  EXPECT_NE(r.message().find("collating sequence"), std::string::npos) << r.message();
}

// One change to a sound control record, with the status Open must give and a part of the message
// it must leave.
struct Patch {
  Format format;
  size_t at;       // in the current control record
  uint16_t value;  // a word, or a byte when `byte`
  bool byte;
  int16_t status;
  const char* says;
};

// Every row starts from a fresh, sound file and changes one value, so the refusal can be put down
// to that value.
TEST(GenuineSynthetic, RefusesWhatItCannotReadAndSaysWhy) {
  // Nine records less one deleted leave the 8 that the messages on the record count name; the rows
  // with 9 and 7 claim one too many and one too few.
  const Patch patches[] = {
      {Format::kV6, 0x4A, 0x0700, false, status::kNotDataFile, "version 7 or later"},
      {Format::kV6, 0x4A, 0x0900, false, status::kNotDataFile, "version 7 or later"},
      {Format::kV6, 0x4A, 0x0500, false, status::kNotDataFile, "unknown genuine file version"},
      {Format::kPre6, 0x06, 0x0700, false, status::kNotDataFile, "not a genuine 5.x file"},
      {Format::kV6, 0x106, 0x0008, false, status::kNotDataFile, "compressed"},
      {Format::kPre6, 0x106, 0x0008, false, status::kNotDataFile, "compressed"},
      {Format::kV6, 0x106, 0x0800, false, status::kNotDataFile, "variable-allocation tables"},
      {Format::kV6, 0x106, 0x0002, false, status::kNotDataFile, "blank truncation"},
      {Format::kPre6, 0x38, 0xFD, true, status::kNotDataFile, "blank truncation"},
      {Format::kV6, 0x106, 0x0010, false, status::kNotDataFile, "key-only"},
      {Format::kV6, 0x106, 0x1000, false, status::kNotDataFile,
       "options this reader does not know"},
      {Format::kPre6, 0x10C, 0x01, true, status::kNotDataFile, "system key"},
      {Format::kV6, 0x08, 0x0300, false, status::kNotDataFile, "page size"},
      {Format::kV6, 0x1C, 0x0009, false, status::kIoError,
       "hold 8 records, its control record says 9"},
      {Format::kPre6, 0x1C, 0x0007, false, status::kIoError,
       "hold 8 records, its control record says 7"},
      {Format::kV6, 0x18, 0x0020, false, status::kIoError, "do not match its keys"},
      {Format::kV6, 0x38, 0xFF, true, status::kIoError, "contradicts itself"},
      {Format::kPre6, 0x110 + 0x16, 0x0030, false, status::kIoError,
       "key 0 lies outside the record"},
      {Format::kV6, 0x28, 0x0100, false, status::kIoError, "shorter than its control record says"},
      {Format::kV6, 0x76, 0x09, true, status::kIoError, "two key counts"},
      // 6.x stores a segment's offset 2 higher: below 2 is no offset at all.
      {Format::kV6, 0x110 + 0x14, 0x0001, false, status::kIoError, "impossible offset"},
  };
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.says);
    SyntheticFile spec;
    spec.format = p.format;
    // The patch position below counts on this size: the 6.x control record to change is in the
    // second page.
    spec.pageSize = 512;
    spec.recordLength = 32;
    spec.segments = {Segment(0, 0, 4, kKeyDuplicates)};
    hv::testing::TempDir dir;
    const std::string path = dir.path() + "P.DAT";
    WriteSyntheticFile(path, spec, 9,
                       [](size_t i, std::string& out) { out = std::to_string(i + 1); }, {4});
    std::string bytes = Slurp(path);
    // Offset 0x4A of a 6.x file is byte 512 + 74 = 586; in a 5.x file the control record starts at
    // 0.
    const size_t at = (p.format == Format::kV6 ? 512 : 0) + p.at;
    // Words are stored low byte first: 0x0700 puts 00 here and 07 in the next byte. A byte patch
    // must leave its neighbour alone.
    bytes[at] = static_cast<char>(p.value);
    if (!p.byte) bytes[at + 1] = static_cast<char>(p.value >> 8);
    dir.Write("P.DAT", bytes);
    Reader r;
    EXPECT_EQ(r.Open(path), p.status);
    EXPECT_NE(r.message().find(p.says), std::string::npos) << r.message();
    // A failed Open must leave the reader closed.
    EXPECT_FALSE(r.IsOpen());
  }
}

// Two separate changes to one 5.x file. The first still opens and leaves a warning; the second
// makes the deleted-record chain circular, which must end in an error and not in an endless walk.
TEST(GenuineSynthetic, WarnsOfAFileThatNeedsRecoveryAndRefusesABrokenDeletedChain) {
  SyntheticFile spec;
  spec.format = Format::kPre6;
  spec.pageSize = 512;
  spec.recordLength = 16;
  spec.segments = {Segment(0, 0, 4, 0)};
  hv::testing::TempDir dir;
  const std::string path = dir.path() + "R.DAT";
  WriteSyntheticFile(path, spec, 20,
                     [](size_t i, std::string& out) { out = "r" + std::to_string(i); }, {2, 9, 15});
  std::string bytes = Slurp(path);
  // With these two bytes at 0xFF the file must still open, with a single warning.
  bytes[0x22] = bytes[0x23] = '\xFF';
  dir.Write("R.DAT", bytes);
  Reader r;
  ASSERT_EQ(r.Open(path), 0) << r.message();
  ASSERT_EQ(r.layout().warnings.size(), 1u);
  EXPECT_NE(r.layout().warnings[0].find("recovery"), std::string::npos);
  // The last deleted record points back at the first: a circle.
  const uint32_t first = SwappedLong(reinterpret_cast<const uint8_t*>(bytes.data()) + 0x10);
  // Record 15, the last one deleted, at 1270. Slots are as long as the record here, 16 bytes, and
  // all 20 fit on one page.
  const size_t last = 1024 + 6 + 15 * 16;  // page 1 stands for an index page
  // Copied as they stand, since the head and the links are stored in the same byte order.
  for (int i = 0; i < 4; ++i) bytes[last + i] = bytes[0x10 + i];
  ASSERT_EQ(first, 1024u + 6 + 2 * 16);
  r.Close();  // the write would wait for the reader's lease to break
  dir.Write("R.DAT", bytes);
  EXPECT_EQ(r.Open(path), status::kIoError);
  EXPECT_NE(r.message().find("deleted-record chain"), std::string::npos) << r.message();
}

// One reader takes all the files in turn, so a refused file must not spoil the next Open.
TEST(GenuineSynthetic, NotAGenuineFile) {
  hv::testing::TempDir dir;
  Reader r;
  // An empty file, a foreign header, a page or more of zeros and a file of two bytes. The explicit
  // length 16 keeps the closing zero byte, which a plain literal would lose.
  for (const std::string& bytes : {std::string(), std::string("SQLite format 3\0", 16),
                                   std::string(600, '\0'), std::string("FC")}) {
    EXPECT_NE(r.Open(dir.Write("X.DAT", bytes)), 0);
    EXPECT_FALSE(r.message().empty());
  }
  EXPECT_EQ(r.Open(dir.Write("X.DAT", std::string("SQLite format 3\0", 16))), status::kNotDataFile);
  EXPECT_EQ(r.Open(dir.path() + "MISSING.DAT"), status::kFileNotFound);
}

}  // namespace
}  // namespace hv::genuine
