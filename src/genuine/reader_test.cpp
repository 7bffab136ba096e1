/*
 * Checks the reader against fixture files: the layout Open fills, the records Scan hands out, and
 * whether Read and ReadWhole return the same bytes for the addresses that Scan gave. The file
 * tests share one path: get the fixture, open a fresh Reader, collect the records with ScanAll,
 * then compare. Nothing is assumed about scan order where contents are compared with a list, so
 * those tests sort by a key field or gather into a map first. The last test needs no file and
 * compares Divider with the plain operators.
 */
#include "genuine/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "genuine/bytes.h"
#include "testing/genuine_fixtures.h"

namespace hv::genuine {
namespace {

// The address is kept so that a test can sort the scanned records and still fetch each one again
// by Read or ReadWhole.
struct Record {
  uint32_t address;
  std::string bytes;  // fixed part
};

// Copies the fixed part out of the callback, so the records outlive the scan; the variable part is
// left to ReadWhole. A failed scan is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::vector<Record> ScanAll(Reader& r) {
  std::vector<Record> out;
  const size_t n = r.layout().recordLength;
  EXPECT_EQ(r.Scan([&](uint32_t a, const uint8_t* p) {
    out.push_back({a, std::string(reinterpret_cast<const char*>(p), n)});
  }),
            0);
  return out;
}

std::string Hex(const std::string& s) {
  std::string out;
  char b[3];
  // The unsigned type matters: a signed byte such as 0xEF would be widened to a negative int and
  // print as FFFFFFEF, cut to fit the buffer.
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X", c);
    out += b;
  }
  return out;
}

// Puts all segments in one string, so a mismatch shows the whole key list. Flags and extended type
// are in hex: "2:38+32/103/b " is key 2 at offset 38, 32 bytes, flags 0x103, type 11. The trailing
// space belongs to the expected text.
std::string Segments(const Layout& l) {
  std::ostringstream out;
  for (const KeySegment& s : l.segments)
    out << s.key << ":" << s.offset << "+" << s.length << "/" << std::hex << s.flags << "/"
        << int(s.extendedType) << std::dec << (s.collation >= 0 ? "/acs" : "") << " ";
  return out.str();
}

struct Expected {
  const char* file;
  Format format;
  // The physical length is what a record takes on its page. For VARIABLE.DAT, 20 is 8 bytes of
  // record, 4 for the variable part and 8 for the links of its one key with duplicates.
  uint16_t version, pageSize, recordLength, physicalLength;
  uint32_t records;
  bool variable;
  // Null leaves the segments unchecked.
  const char* segments;  // key:offset+length/flags/extended type
};

TEST(GenuineReader, ReadsEveryFixturesControlRecord) {
  const Expected table[] = {
      {"MBBSEMU.DAT", Format::kPre6, 0x0400, 512, 74, 90, 4, false,
       "0:2+32/101/b 1:34+4/102/1 2:38+32/103/b 3:70+4/100/f "},
      {"VARIABLE.DAT", Format::kPre6, 0x0400, 512, 8, 20, 1024, true, "0:4+2/101/1 1:6+2/100/1 "},
      {"MBMGEPLT.DAT", Format::kPre6, 0x0400, 1024, 493, 509, 22, false, nullptr},
      {"GALTELA.DAT", Format::kV6, 0x0600, 4096, 950, 968, 73, false,
       "0:0+16/130/b/acs 0:16+16/120/b/acs 1:0+16/121/b/acs 2:16+16/121/b/acs "},
      {"WGSMENU2.DAT", Format::kV6, 0x0600, 4096, 448, 454, 46, true, "0:0+17/122/b/acs "},
      {"WCCACMS2.DAT", Format::kV6, 0x0600, 4096, 400, 402, 7639, false, "0:0+2/100/f "},
      {"MULTIACS.DAT", Format::kV6, 0x0610, 4096, 128, 142, 0, true,
       "0:2+16/521/b/acs 1:20+4/110/1 1:24+8/100/2 2:30+16/520/b/acs "},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.file);
    HV_GENUINE_FIXTURE(path, e.file);
    Reader r;
    ASSERT_EQ(r.Open(path), 0) << r.message();
    const Layout& l = r.layout();
    EXPECT_EQ(l.format, e.format);
    EXPECT_EQ(l.version, e.version);
    EXPECT_EQ(l.pageSize, e.pageSize);
    EXPECT_EQ(l.recordLength, e.recordLength);
    EXPECT_EQ(l.physicalLength, e.physicalLength);
    EXPECT_EQ(l.recordCount, e.records);
    EXPECT_EQ(l.variable, e.variable);
    EXPECT_TRUE(l.warnings.empty());
    if (e.segments != nullptr) {
      EXPECT_EQ(Segments(l), e.segments);
    }
    // The count in the control record must agree with what the scan finds, including 0 for the
    // empty file.
    EXPECT_EQ(ScanAll(r).size(), e.records);
  }
}

TEST(GenuineReader, VariableRecordsFollowTheirFormulaInKey1Order) {
  HV_GENUINE_FIXTURE(path, "VARIABLE.DAT");
  Reader r;
  ASSERT_EQ(r.Open(path), 0) << r.message();
  std::vector<Record> recs = ScanAll(r);
  ASSERT_EQ(recs.size(), 1024u);
  std::sort(recs.begin(), recs.end(), [](const Record& a, const Record& b) {
    return ReadLE16(reinterpret_cast<const uint8_t*>(a.bytes.data()) + 6) <
           ReadLE16(reinterpret_cast<const uint8_t*>(b.bytes.data()) + 6);
  });
  // After the sort by the number at offset 6, recs[n] must be record n. For n = 300 the fixed part
  // ends in 2C 00 2C 01: 300 % 64 is 44, then 300 with its low byte first. 300 variable bytes
  // follow, counting up and starting again after 255.
  for (int n = 0; n < 1024; ++n) {
    SCOPED_TRACE(n);
    std::string expected("\xEF\xBE\xAD\xDE", 4);
    expected += {char(n % 64), 0, char(n & 0xFF), char(n >> 8)};
    ASSERT_EQ(recs[n].bytes, expected);
    for (int i = 0; i < n; ++i) expected += char(i % 256);
    std::string whole;
    ASSERT_EQ(r.ReadWhole(recs[n].address, whole), 0) << r.message();
    ASSERT_EQ(whole, expected);
    // A buffer shorter than the record gets the fixed part and what fits.
    uint8_t buffer[300];
    size_t length = 0;
    ASSERT_EQ(r.Read(recs[n].address, buffer, sizeof buffer, length), 0);
    // Record 292 is 8 + 292 = 300 bytes and just fits; from 293 on the data is cut to 300 bytes
    // and the status is still 0.
    ASSERT_EQ(length, std::min<size_t>(expected.size(), sizeof buffer));
    ASSERT_EQ(std::string(reinterpret_cast<char*>(buffer), length), expected.substr(0, length));
  }
  uint8_t small[7];
  // Starts at 99 so that the check for 0 proves Read sets the length even when it refuses. Seven
  // bytes is one short of the fixed part.
  size_t length = 99;
  EXPECT_EQ(r.Read(recs[5].address, small, sizeof small, length), status::kDataBufferTooShort);
  EXPECT_EQ(length, 0u);
}

TEST(GenuineReader, MbbsemuHoldsItsFourRecordsInKey3Order) {
  HV_GENUINE_FIXTURE(path, "MBBSEMU.DAT");
  Reader r;
  ASSERT_EQ(r.Open(path), 0) << r.message();
  std::vector<Record> recs = ScanAll(r);
  std::sort(recs.begin(), recs.end(), [](const Record& a, const Record& b) {
    return ReadLE32(reinterpret_cast<const uint8_t*>(a.bytes.data()) + 70) <
           ReadLE32(reinterpret_cast<const uint8_t*>(b.bytes.data()) + 70);
  });
  // The last eight digits are key 3, low byte first: 01000000 is 1. The literals are split inside
  // a byte, so the 7 and 4 at the first join are one byte, 0x74.
  const std::vector<std::string> expected{
      "00005379736F700000000000000000000000000000000000000000000000000000007"
      "40D0000333434340000000000000000000000000000000000000000000000000000000001000000",
      "00005379736F700000000000000000000000000000000000000000000000000000006"
      "01E0000373737360000000000000000000000000000000000000000000000000000000002000000",
      "00005379736F700000000000000000000000000000000000000000000000000000005"
      "9D1B73E537472696E6756616C756500000000000000000000000000000000000000000003000000",
      "00005379736F700000000000000000000000000000000000000000000000000000007"
      "9294EDB737472696E6756616C756500000000000000000000000000000000000000000004000000"};
  ASSERT_EQ(recs.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Hex(recs[i].bytes), expected[i]);
    std::string whole;
    // The records are not variable, so the whole record is the fixed part alone.
    EXPECT_EQ(r.ReadWhole(recs[i].address, whole), 0);
    EXPECT_EQ(Hex(whole), expected[i]);
  }
}

TEST(GenuineReader, MenuNamesHaveTheirTotalLengths) {
  HV_GENUINE_FIXTURE(path, "WGSMENU2.DAT");
  const std::map<std::string, size_t> expected{
      {"AACCOUNT", 448},  {"ADLTAGGED", 450}, {"ADOORS", 448},    {"AEMAIL", 448},
      {"AEXIT", 448},     {"AEXIT2", 450},    {"AFINGER", 450},   {"AFORUMS", 448},
      {"AFTP", 450},      {"AFTPMENU", 828},  {"AGLOBALS", 448},  {"AHELP", 448},
      {"AHOST", 450},     {"AINFO", 828},     {"ALIBRARY", 448},  {"ANETWORK", 1080},
      {"APOLLS", 448},    {"AQWK", 448},      {"AREGISTRY", 448}, {"AREMOTE", 448},
      {"ARLOGIN", 450},   {"ATELE", 450},     {"ATELNET", 450},   {"ATOP", 2214},
      {"AWORLNK", 450},   {"AYOURSYS", 448},  {"CACCOUNT", 450},  {"CBROADCAST", 450},
      {"CCSFTP", 450},    {"CDOORS", 450},    {"CFINGER", 450},   {"CHOST", 450},
      {"CLIBRARY", 450},  {"CMESSAGE", 450},  {"CNETWORK", 1080}, {"CPOLLS", 450},
      {"CREGISTRY", 450}, {"CREMOTE", 450},   {"CRLOGIN", 450},   {"CTELE", 448},
      {"CTELNET", 450},   {"CTOP", 1962},     {"CVIDSYSOP", 450}, {"CWORLDLINK", 702},
      {"CWORLNK", 450},   {"CWORMSG", 450}};
  Reader r;
  ASSERT_EQ(r.Open(path), 0) << r.message();
  std::map<std::string, size_t> found;
  for (const Record& rec : ScanAll(r)) {
    std::string whole;
    ASSERT_EQ(r.ReadWhole(rec.address, whole), 0) << r.message();
    // The name ends at its first zero byte. A name found twice would overwrite its entry and leave
    // the map smaller than expected. Lengths include the 448 fixed bytes, so 450 means 2 variable
    // bytes.
    found[rec.bytes.substr(0, rec.bytes.find('\0'))] = whole.size();
  }
  EXPECT_EQ(found, expected);
  ASSERT_EQ(r.layout().collations.size(), 1u);
  EXPECT_EQ(r.layout().collations[0].name, "GALCAPS");
}

TEST(GenuineReader, AccountsMatchEveryCrcInKey0Order) {
  HV_GENUINE_FIXTURE(path, "WCCACMS2.DAT");
  HV_GENUINE_FIXTURE(crcPath, "WCCACMS2.crc");
  Reader r;
  ASSERT_EQ(r.Open(path), 0) << r.message();
  std::vector<Record> recs = ScanAll(r);
  std::sort(recs.begin(), recs.end(), [](const Record& a, const Record& b) {
    return ReadLE16(reinterpret_cast<const uint8_t*>(a.bytes.data())) <
           ReadLE16(reinterpret_cast<const uint8_t*>(b.bytes.data()));
  });
  std::ifstream crcs(crcPath);
  unsigned key = 0;
  std::string crc;
  size_t i = 0;
  // The index lives outside the loop because the checks after it need the number of pairs read: a
  // short or unreadable list ends the loop early and is caught there.
  for (; crcs >> key >> crc; ++i) {
    ASSERT_LT(i, recs.size());
    EXPECT_EQ(ReadLE16(reinterpret_cast<const uint8_t*>(recs[i].bytes.data())), key);
    EXPECT_EQ(fixtures::Crc32Mpeg2(recs[i].bytes), std::stoul(crc, nullptr, 16)) << "key " << key;
  }
  EXPECT_EQ(i, 7639u);
  EXPECT_EQ(recs.size(), 7639u);
}

TEST(GenuineReader, GaltelaHoldsItsRecordsAndCollatingSequence) {
  HV_GENUINE_FIXTURE(path, "GALTELA.DAT");
  Reader r;
  ASSERT_EQ(r.Open(path), 0) << r.message();
  EXPECT_EQ(ScanAll(r).size(), 73u);
  ASSERT_EQ(r.layout().collations.size(), 1u);
  const Collation& c = r.layout().collations[0];
  EXPECT_EQ(c.name, "GALCAPS");
  EXPECT_EQ(c.table['a'], 'A');
  EXPECT_EQ(c.table['A'], 'A');
  // The brace comes right after 'z', so this shows that folding stops at the end of the letters.
  EXPECT_EQ(c.table['{'], '{');
}

TEST(GenuineReader, EmptyFileNamesItsTwoCollatingSequences) {
  HV_GENUINE_FIXTURE(path, "MULTIACS.DAT");
  Reader r;
  ASSERT_EQ(r.Open(path), 0) << r.message();
  EXPECT_TRUE(ScanAll(r).empty());
  const Layout& l = r.layout();
  ASSERT_EQ(l.collations.size(), 2u);
  EXPECT_EQ(l.collations[0].name, "ALLCAPS");
  EXPECT_EQ(l.collations[1].name, "LOWER");
  EXPECT_EQ(l.collations[0].table['q'], 'Q');
  EXPECT_EQ(l.collations[1].table['Q'], 'q');
  EXPECT_EQ(l.segments[0].collation, 0);  // key 0
  // Key 1 has two segments, at indexes 1 and 2, so key 2 is at index 3. The collation is an index
  // from 0 into the collations.
  EXPECT_EQ(l.segments[3].collation, 1);  // key 2
}

TEST(GenuineReader, AddressesFindTheirRecordsAndNothingElse) {
  // MULTIACS.DAT is left out because it has no records, and the test needs a last one.
  for (const char* file : {"MBBSEMU.DAT", "VARIABLE.DAT", "MBMGEPLT.DAT", "GALTELA.DAT",
                           "WGSMENU2.DAT", "WCCACMS2.DAT"}) {
    SCOPED_TRACE(file);
    HV_GENUINE_FIXTURE(path, file);
    Reader r;
    ASSERT_EQ(r.Open(path), 0) << r.message();
    const std::vector<Record> recs = ScanAll(r);
    // Holds just the fixed part, so variable records are read back cut to the bytes the scan gave.
    std::vector<uint8_t> buffer(r.layout().recordLength);
    for (const Record& rec : recs) {
      size_t length = 0;
      ASSERT_GT(rec.address, 0u);
      ASSERT_EQ(r.Read(rec.address, buffer.data(), buffer.size(), length), 0) << r.message();
      ASSERT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), length), rec.bytes);
    }
    const uint32_t last = recs.back().address, size = r.layout().physicalLength;
    size_t length = 0;
    // 0, 1 and 6 lie in the first page, which holds the control record; last + 1 and last - 1 miss
    // the start of a slot; last + size is one slot further on; the final value is far beyond the
    // file.
    for (uint32_t bad : {0u, 1u, 6u, last + 1, last - 1, last + size, 0x7FFFFFF0u}) {
      SCOPED_TRACE(bad);
      EXPECT_EQ(r.Read(bad, buffer.data(), buffer.size(), length), status::kBadRecordAddress);
    }
  }
}

TEST(GenuineReader, TheDividerOfAddressesDividesAsTheDivision) {
  for (uint32_t d : {1u, 2u, 3u, 7u, 46u, 106u, 512u, 1000u, 4096u, 65535u}) {
    const Divider by(d);
    size_t wrong = 0;
    // The 64-bit x lets the loop end; in 32 bits it would wrap and never pass the limit. The steps
    // go 0, 1, 4, 13, 41 and so on, covering the range thinly.
    for (uint64_t x = 0; x <= 0xFFFFFFFFu; x = x * 3 + 1 + x / 7) {
      // Aims at the places where a quotient changes: x * d is an exact multiple until it outgrows
      // 32 bits and is cut.
      for (uint64_t near : {x, x + d - 1, x + d, x * d}) {
        const auto v = static_cast<uint32_t>(near);
        wrong += by.Quotient(v) != v / d || by.Remainder(v) != v % d;
      }
    }
    // The top of the range and the sign-bit border are tried directly, as the growing steps may
    // miss them.
    for (uint32_t v : {0xFFFFFFFFu, 0xFFFFFFFEu, 0x7FFFFFFFu, 0x80000000u})
      wrong += by.Quotient(v) != v / d || by.Remainder(v) != v % d;
    EXPECT_EQ(wrong, 0u) << d;
  }
}

}  // namespace
}  // namespace hv::genuine
