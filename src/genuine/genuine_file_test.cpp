// Genuine files through the record engine: stat, walks in key order on every
// key, seeks, addresses, variable parts, refused writes, and the same order
// as the engine's own files.
#include "genuine/genuine_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "genuine/bytes.h"
#include "testing/engine_test_support.h"
#include "testing/genuine_fixtures.h"
#include "testing/synthetic_genuine_file.h"

namespace hv::genuine {
namespace {

using engine::testing::Address;
using engine::testing::Harness;
using engine::testing::NameKey;

// Operation codes as callers pass them. The statuses compared below are bare numbers too: 4 key
// not found, 6 invalid key number, 8 no current record, 9 end of file, 22 data buffer too short,
// 43 bad record address, 46 access denied.
constexpr int16_t kGetEqual = 5, kGetNext = 6, kGetPrevious = 7, kGetGreater = 8,
                  kGetGreaterOrEqual = 9, kGetLess = 10, kGetLessOrEqual = 11, kGetFirst = 12,
                  kGetLast = 13, kStat = 15, kGetPosition = 22, kGetDirect = 23, kInsert = 2;

// One opened file with an engine of its own. Start opens it on block, and the other methods pass
// the same block again, so a position left by one call is where the next one goes on.
struct Open {
  Harness h{WithGenuineFiles()};
  std::string block = std::string(128, '\0');

  // An open takes the path in the key buffer and the mode in the place of the key number.
  int16_t Start(const std::string& path, int16_t mode = 0) {
    std::string data(16, ' ');
    std::string key = NameKey(path);
    return h.Call(0, block, data, key, mode);
  }
  // Reads with a data buffer of `buffer` bytes; on success the record is
  // cut to the length returned.
  int16_t Get(int16_t op, int16_t key, std::string& record, size_t buffer,
              const std::string& value = "") {
    const int16_t status = h.Get(op, block, key, value, record, buffer);
    if (status == 0) record.resize(h.length);
    return status;
  }
  uint32_t Position() {
    std::string data(4, '\0');
    std::string key(255, ' ');
    EXPECT_EQ(h.Call(kGetPosition, block, data, key, 0), 0);
    return Address(data);
  }
  // Every record on a key path, first to last (or last to first).
  std::vector<std::string> Walk(int16_t key, size_t buffer, bool backward = false,
                                std::vector<uint32_t>* addresses = nullptr) {
    std::vector<std::string> out;
    std::string record;
    int16_t status = Get(backward ? kGetLast : kGetFirst, key, record, buffer);
    while (status == 0) {
      out.push_back(record);
      if (addresses != nullptr) addresses->push_back(Position());
      status = Get(backward ? kGetPrevious : kGetNext, key, record, buffer);
    }
    EXPECT_EQ(status, 9);
    return out;
  }
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint16_t WordAt(const std::string& s, size_t at) {
  return ReadLE16(reinterpret_cast<const uint8_t*>(s.data()) + at);
}

// What a stat should report for one fixture. The position counts from 1: VARIABLE.DAT has 5 for a
// key that starts at byte offset 4 of the record.
struct StatRow {
  const char* file;
  uint16_t recordLength, pageSize, keys;
  uint32_t records;
  uint16_t fileFlags;
  uint16_t position, length, flags;  // of the first segment
};

TEST(GenuineFile, StatAnswersFromTheFile) {
  const StatRow rows[] = {
      {"MBBSEMU.DAT", 74, 512, 4, 4, 0, 3, 32, 0x0101},
      {"VARIABLE.DAT", 8, 512, 2, 1024, 1, 5, 2, 0x0101},
      {"MBMGEPLT.DAT", 493, 1024, 3, 22, 0, 1, 6, 0x0104},
      {"GALTELA.DAT", 950, 4096, 3, 73, 0, 1, 16, 0x0130},
      {"WGSMENU2.DAT", 448, 4096, 1, 46, 1, 1, 17, 0x0122},
      {"WCCACMS2.DAT", 400, 4096, 1, 7639, 0, 1, 2, 0x0100},
      {"MULTIACS.DAT", 128, 4096, 3, 0, 1, 3, 16, 0x0521},
  };
  for (const StatRow& row : rows) {
    SCOPED_TRACE(row.file);
    HV_GENUINE_FIXTURE(path, row.file);
    Open f;
    ASSERT_EQ(f.Start(path), 0);
    std::string data(512, ' ');
    std::string key(255, ' ');
    ASSERT_EQ(f.h.Call(kStat, f.block, data, key, 0), 0);
    EXPECT_EQ(WordAt(data, 0), row.recordLength);
    EXPECT_EQ(WordAt(data, 2), row.pageSize);
    EXPECT_EQ(WordAt(data, 4), row.keys);
    // The record count is 32 bits wide and is put together from two words, the low one first.
    EXPECT_EQ(WordAt(data, 6) | (uint32_t{WordAt(data, 8)} << 16), row.records);
    EXPECT_EQ(WordAt(data, 10), row.fileFlags);
    EXPECT_EQ(WordAt(data, 16), row.position);
    EXPECT_EQ(WordAt(data, 18), row.length);
    EXPECT_EQ(WordAt(data, 20), row.flags);
  }
}

// Checks the order with the key codec instead of stored results: the encoded keys must never fall
// from one entry to the next. MULTIACS.DAT is left to the test for empty files, as it has no
// records to compare.
TEST(GenuineFile, EveryKeyOfEveryFixtureWalksBothWaysInKeyOrder) {
  for (const char* file : {"MBBSEMU.DAT", "VARIABLE.DAT", "MBMGEPLT.DAT", "GALTELA.DAT",
                           "WGSMENU2.DAT", "WCCACMS2.DAT"}) {
    SCOPED_TRACE(file);
    HV_GENUINE_FIXTURE(path, file);
    Reader reader;
    ASSERT_EQ(reader.Open(path), 0);
    Open f;
    ASSERT_EQ(f.Start(path), 0);
    // A second reader is needed because GenuineFile takes over the one it is given, while the
    // first still supplies the record count.
    auto reader2 = std::make_unique<Reader>();
    ASSERT_EQ(reader2->Open(path), 0);
    const GenuineFile layoutOf(std::move(reader2));
    const auto& keys = layoutOf.layout().keys;
    for (int16_t k = 0; k < static_cast<int16_t>(keys.size()); ++k) {
      SCOPED_TRACE(k);
      std::vector<uint32_t> addresses;
      const auto forward = f.Walk(k, 4096, false, &addresses);
      // Holds only while no record of these fixtures is missing from a key; a null key would make
      // the walk shorter than the count.
      ASSERT_EQ(forward.size(), reader.layout().recordCount);
      auto backward = f.Walk(k, 4096, true);
      // Turned round, the backward walk must match entry for entry, so duplicates too have to come
      // in exactly the opposite order.
      std::reverse(backward.begin(), backward.end());
      EXPECT_EQ(backward, forward);
      std::string previous, bytes;
      for (size_t i = 0; i < forward.size(); ++i) {
        ASSERT_TRUE(engine::EncodeRecordKey(keys[k], forward[i].data(), bytes));
        if (i > 0) {
          ASSERT_LE(previous, bytes) << "entry " << i;
          if (previous == bytes) {
            ASSERT_LT(addresses[i - 1], addresses[i]);  // physical order
          }
        }
        previous = bytes;
      }
    }
  }
}

TEST(GenuineFile, VariableRecordsGiveWhatFitsTheBuffer) {
  HV_GENUINE_FIXTURE(path, "VARIABLE.DAT");
  Open f;
  ASSERT_EQ(f.Start(path), 0);
  // Room for the 8 fixed bytes and 300 of the variable part. Record n has n variable bytes, so
  // record 100 comes whole with 108 bytes and record 1023 is cut to 308.
  const auto records = f.Walk(1, 8 + 300);
  ASSERT_EQ(records.size(), 1024u);
  for (int n = 0; n < 1024; ++n) {
    std::string expected("\xEF\xBE\xAD\xDE", 4);
    // Bytes 4 and 5 hold n mod 64, the value of key 0; bytes 6 and 7 hold n itself, low byte
    // first, the value of key 1.
    expected += {char(n % 64), 0, char(n & 0xFF), char(n >> 8)};
    for (int i = 0; i < n && i < 300; ++i) expected += char(i % 256);
    ASSERT_EQ(records[n], expected) << n;
  }
  // Key 0 allows duplicates: n mod 64, then physical order (which is n's).
  const auto byKey0 = f.Walk(0, 8);
  ASSERT_EQ(byKey0.size(), 1024u);
  for (int i = 0; i < 1024; ++i) {
    // The 1024 records share 64 key values, 16 to each. Entry 17 is therefore the second record of
    // value 1: 17 / 16 + 64 * (17 % 16) = 65.
    ASSERT_EQ(WordAt(byKey0[i], 6), i / 16 + 64 * (i % 16)) << i;
  }
  std::string record;
  EXPECT_EQ(f.Get(kGetFirst, 1, record, 7), 22);  // not even the fixed part fits
  const std::string value = {char(100), 0};
  // The buffer is larger than the record, so the length returned is the record's own: 8 fixed
  // bytes and 100 variable ones.
  ASSERT_EQ(f.Get(kGetEqual, 1, record, 2000, value), 0);
  EXPECT_EQ(record.size(), 108u);
}

TEST(GenuineFile, MbbsemuSeeksByItsKeys) {
  HV_GENUINE_FIXTURE(path, "MBBSEMU.DAT");
  Open f;
  ASSERT_EQ(f.Start(path), 0);
  const auto byKey3 = f.Walk(3, 74);
  ASSERT_EQ(byKey3.size(), 4u);
  // Key 3 is a four-byte number at offset 70 that runs from 1 to 4. The seeks below use 3 to have
  // neighbours on both sides, and 1 and 4 to step off the ends.
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadLE32(reinterpret_cast<const uint8_t*>(byKey3[i].data()) + 70), i + 1);
  EXPECT_EQ(byKey3[2].substr(38, 11), "StringValue");
  std::string record;
  ASSERT_EQ(f.Get(kGetGreaterOrEqual, 3, record, 74, engine::testing::Le<uint32_t>(3)), 0);
  EXPECT_EQ(record, byKey3[2]);
  ASSERT_EQ(f.Get(kGetGreater, 3, record, 74, engine::testing::Le<uint32_t>(3)), 0);
  EXPECT_EQ(record, byKey3[3]);
  EXPECT_EQ(f.Get(kGetGreater, 3, record, 74, engine::testing::Le<uint32_t>(4)), 9);
  ASSERT_EQ(f.Get(kGetLess, 3, record, 74, engine::testing::Le<uint32_t>(3)), 0);
  EXPECT_EQ(record, byKey3[1]);
  ASSERT_EQ(f.Get(kGetLessOrEqual, 3, record, 74, engine::testing::Le<uint32_t>(3)), 0);
  EXPECT_EQ(record, byKey3[2]);
  EXPECT_EQ(f.Get(kGetLess, 3, record, 74, engine::testing::Le<uint32_t>(1)), 9);
  // A get equal that misses gives 4, not the 9 of the other seeks, even though 9 lies beyond the
  // last key.
  EXPECT_EQ(f.Get(kGetEqual, 3, record, 74, engine::testing::Le<uint32_t>(9)), 4);
  // Key 2, a zstring compared byte by byte: digits, then upper, then lower case.
  const auto byKey2 = f.Walk(2, 74);
  ASSERT_EQ(byKey2.size(), 4u);
  EXPECT_EQ(byKey2[0].substr(38, 4), "3444");
  EXPECT_EQ(byKey2[1].substr(38, 4), "7776");
  EXPECT_EQ(byKey2[2].substr(38, 11), "StringValue");
  EXPECT_EQ(byKey2[3].substr(38, 11), "stringValue");
  // Key 0: all four records share "Sysop"; get equal finds the first of them.
  ASSERT_EQ(f.Get(kGetEqual, 0, record, 74, std::string("Sysop\0", 6)), 0);
  EXPECT_EQ(f.h.lastKey.substr(0, 6), std::string("Sysop\0", 6));
}

TEST(GenuineFile, AccountsWalkInKey0OrderWithTheirCrcs) {
  HV_GENUINE_FIXTURE(path, "WCCACMS2.DAT");
  HV_GENUINE_FIXTURE(crcPath, "WCCACMS2.crc");
  Open f;
  ASSERT_EQ(f.Start(path), 0);
  const auto records = f.Walk(0, 400);
  std::ifstream crcs(crcPath);
  unsigned key = 0;
  std::string crc;
  size_t i = 0;
  // Each line of the list holds a key in decimal and a checksum in hexadecimal, in key order. The
  // loop ends with the shorter of the two sequences, so the counts after it are what shows that
  // neither ran out early.
  for (; crcs >> key >> crc && i < records.size(); ++i) {
    ASSERT_EQ(WordAt(records[i], 0), key);
    ASSERT_EQ(fixtures::Crc32Mpeg2(records[i]), std::stoul(crc, nullptr, 16)) << key;
  }
  EXPECT_EQ(i, 7639u);
  EXPECT_EQ(records.size(), 7639u);
  std::string record;
  // A seek followed by a step shows that next goes on from the entry the seek found; the same is
  // done with last and previous at the other end.
  ASSERT_EQ(f.Get(kGetGreaterOrEqual, 0, record, 400, engine::testing::Le<uint16_t>(5000)), 0);
  EXPECT_EQ(WordAt(record, 0), 5000);
  ASSERT_EQ(f.Get(kGetNext, 0, record, 400), 0);
  EXPECT_EQ(WordAt(record, 0), 5001);
  ASSERT_EQ(f.Get(kGetLast, 0, record, 400), 0);
  EXPECT_EQ(WordAt(record, 0), 7639);
  ASSERT_EQ(f.Get(kGetPrevious, 0, record, 400), 0);
  EXPECT_EQ(WordAt(record, 0), 7638);
  EXPECT_EQ(f.Get(kGetEqual, 0, record, 400, engine::testing::Le<uint16_t>(7640)), 4);
}

TEST(GenuineFile, MenuNamesComeInKeyOrderWithTheirLengths) {
  HV_GENUINE_FIXTURE(path, "WGSMENU2.DAT");
  // Lengths are whole records: 448 is the fixed part alone and anything above it is variable part,
  // so AEXIT2 with 450 has two such bytes. The longest, 2214, still fits the 4096-byte buffer of
  // the walk.
  const std::vector<std::pair<std::string, size_t>> expected{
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
  Open f;
  ASSERT_EQ(f.Start(path), 0);
  std::vector<std::pair<std::string, size_t>> found;
  for (const std::string& r : f.Walk(0, 4096))
    found.emplace_back(r.substr(0, r.find('\0')), r.size());
  EXPECT_EQ(found, expected);
  // A buffer of the fixed part gets just the fixed part.
  for (const std::string& r : f.Walk(0, 448)) ASSERT_EQ(r.size(), 448u);
  std::string record;
  ASSERT_EQ(f.Get(kGetEqual, 0, record, 1000, std::string("atop\0", 5)), 0);  // GALCAPS: any case
  EXPECT_EQ(record.substr(0, 5), std::string("ATOP\0", 5));
  // The record is 2214 bytes long, so the buffer is filled to its end and the length returned is
  // the buffer's.
  EXPECT_EQ(record.size(), 1000u);
}

TEST(GenuineFile, GaltelaKeysOrderThroughItsCollatingSequence) {
  HV_GENUINE_FIXTURE(path, "GALTELA.DAT");
  Open f;
  ASSERT_EQ(f.Start(path), 0);
  std::vector<uint32_t> addresses;
  const auto records = f.Walk(1, 950, false, &addresses);
  ASSERT_EQ(records.size(), 73u);
  // GALCAPS makes lower-case letters upper case; key 1 is a zstring at 0..15.
  auto folded = [](const std::string& r) {
    std::string s = r.substr(0, 16);
    s = s.substr(0, s.find('\0'));
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (size_t i = 1; i < records.size(); ++i) {
    ASSERT_LE(folded(records[i - 1]), folded(records[i])) << i;
    // Names that differ only in case count as duplicates and must come in the order of their
    // addresses.
    if (folded(records[i - 1]) == folded(records[i])) {
      ASSERT_LT(addresses[i - 1], addresses[i]);
    }
  }
  EXPECT_EQ(f.Walk(0, 950).size(), 73u);
  EXPECT_EQ(f.Walk(2, 950).size(), 73u);
}

TEST(GenuineFile, EmptyFileEndsAtOnceOnEveryKey) {
  HV_GENUINE_FIXTURE(path, "MULTIACS.DAT");
  Open f;
  ASSERT_EQ(f.Start(path), 0);
  std::string record;
  for (int16_t k = 0; k < 3; ++k) {
    EXPECT_EQ(f.Get(kGetFirst, k, record, 128), 9);
    EXPECT_EQ(f.Get(kGetLast, k, record, 128), 9);
    EXPECT_EQ(f.Get(kGetGreaterOrEqual, k, record, 128, "a"), 9);
    // None of the gets before it made a record current, so next has nowhere to start and gives 8
    // instead of 9.
    EXPECT_EQ(f.Get(kGetNext, k, record, 128), 8);
  }
  // The file has keys 0 to 2, so 3 is refused as a key number before the emptiness of the file
  // matters.
  EXPECT_EQ(f.Get(kGetFirst, 3, record, 128), 6);
}

// Tries the insert under several open modes, since the refusal must not depend on the mode. The
// bytes are compared after each file object has gone, so a write made while closing would show as
// well.
TEST(GenuineFile, WritesAreRefusedAndTheFileStaysAsItWas) {
  HV_GENUINE_FIXTURE(path, "MBBSEMU.DAT");
  const std::string before = Slurp(path);
  for (int mode : {0, -1, -2}) {
    Open f;
    ASSERT_EQ(f.Start(path, static_cast<int16_t>(mode)), 0);
    std::string data(74, 'x');
    std::string key(255, ' ');
    EXPECT_EQ(f.h.Call(kInsert, f.block, data, key, 0), 46);
    std::string record;
    EXPECT_EQ(f.Get(kGetFirst, 0, record, 74), 0);  // still open and readable
  }
  EXPECT_EQ(Slurp(path), before);
}

TEST(GenuineFile, GetDirectFindsEachRecordAndWalksOnFromIt) {
  HV_GENUINE_FIXTURE(path, "VARIABLE.DAT");
  Open f;
  ASSERT_EQ(f.Start(path), 0);
  std::vector<uint32_t> addresses;
  const auto byKey1 = f.Walk(1, 20, false, &addresses);
  ASSERT_EQ(byKey1.size(), 1024u);
  // Passes the address in the first four bytes of the data buffer, which then receives the record;
  // 20 bytes hold the fixed part and up to 12 variable ones, the same as the walk it is compared
  // with.
  auto direct = [&](uint32_t address, int16_t key, std::string& record) {
    record = engine::testing::Le<uint32_t>(address);
    record.resize(20, ' ');
    std::string keyBuffer(255, ' ');
    const int16_t status = f.h.Call(kGetDirect, f.block, record, keyBuffer, key);
    if (status == 0) record.resize(f.h.length);
    return status;
  };
  std::string record;
  for (size_t i = 0; i < byKey1.size(); i += 37) {
    ASSERT_EQ(direct(addresses[i], 1, record), 0);
    EXPECT_EQ(record, byKey1[i]);
    EXPECT_EQ(f.Position(), addresses[i]);
  }
  // Made current on key 1, the walk goes on in key 1's order...
  ASSERT_EQ(direct(addresses[500], 1, record), 0);
  ASSERT_EQ(f.Get(kGetNext, 1, record, 20), 0);
  EXPECT_EQ(record, byKey1[501]);
  // ...and next on key 0 continues from it in key 0's order (n mod 64, then n).
  ASSERT_EQ(direct(addresses[500], 1, record), 0);
  ASSERT_EQ(f.Get(kGetNext, 0, record, 20), 0);
  // Record 500 has 500 mod 64 = 52 on key 0, and the next record with 52 is 500 + 64 = 564. The
  // previous after it must lead back to 500.
  EXPECT_EQ(WordAt(record, 6), 564);
  ASSERT_EQ(f.Get(kGetPrevious, 0, record, 20), 0);
  EXPECT_EQ(WordAt(record, 6), 500);
  // The first and last are turned down by GetDirect's own range check. The other three pass it, so
  // there the reader has to notice that no record starts at the address.
  for (uint32_t bad : {0u, 1u, addresses[3] + 1, 0x7FFFFFFFu, 0xFFFFFFFFu})
    EXPECT_EQ(direct(bad, 1, record), 43) << bad;
  EXPECT_EQ(f.Position(), addresses[500]);  // a failed get moves nothing
}

// A file with seven keys of different types for comparing the two sort orders. Offsets count from
// 0 here, and key 3 has two segments, so from there on a segment's index is one more than its key
// number.
SyntheticFile ManyKeyTypes() {
  SyntheticFile spec;
  spec.format = Format::kV6;
  spec.pageSize = 1024;
  spec.recordLength = 48;
  auto seg = [](int16_t key, uint16_t offset, uint16_t length, uint16_t flags, uint8_t type) {
    KeySegment s;
    s.key = key;
    s.offset = offset;
    s.length = length;
    s.flags = flags;
    s.extendedType = type;
    return s;
  };
  spec.segments = {
      seg(0, 0, 4, kKeyExtended, 1),                                      // integer
      seg(1, 4, 8, kKeyDuplicates | kKeyNoCase | kKeyDescending, 0),      // string
      seg(2, 12, 4, kKeyDuplicates | kKeyExtended, 2),                    // float
      seg(3, 16, 10, kKeyDuplicates | kKeyExtended | kKeySegmented, 11),  // zstring
      seg(3, 26, 2, kKeyDuplicates | kKeyExtended, 14),                   // then unsigned
      seg(4, 28, 6, kKeyDuplicates | kKeyExtended, 10),                   // lstring
      seg(5, 34, 4, kKeyDuplicates | kKeyNull, 0),                        // null key
      seg(6, 38, 4, kKeyDuplicates | kKeyExtended, 3),                    // a type the codec lacks
  };
  // Index 6 is a segment, not a key: it is the one of key 5, whose value is null when it is all
  // blanks.
  spec.segments[6].nullValue = ' ';
  return spec;
}

// Builds record i from small cycles of different lengths, so that most keys get duplicates in
// varied combinations. Each field starts out as zero bytes, which end the shorter strings.
void ManyKeysRecord(size_t i, std::string& out) {
  out.assign(48, '\0');
  // Key 0 allows no duplicates. 7919 and 301 have no common factor, so 301 records in a row get
  // different values from -150 to 150: -150, -57 and 36 for the first three.
  const auto v = static_cast<int32_t>((i * 7919) % 301) - 150;
  std::memcpy(out.data(), &v, 4);
  const char* words[] = {"apple", "Apple", "BANANA", "cherry", "Cherry", "date"};
  std::memcpy(out.data() + 4, words[i % 6], std::strlen(words[i % 6]));
  const float f = static_cast<float>((static_cast<int>(i % 13) - 6)) * 1.5f;
  std::memcpy(out.data() + 12, &f, 4);
  const std::string z = i % 4 == 0 ? "ab" : i % 4 == 1 ? "abc" : i % 4 == 2 ? "b" : "";
  std::memcpy(out.data() + 16, z.data(), z.size());
  out[26] = static_cast<char>(i % 3);
  out[27] = static_cast<char>(i % 2);
  const std::string l = i % 3 == 0 ? "xy" : i % 3 == 1 ? "x" : "xyz";
  out[28] = static_cast<char>(l.size());
  std::memcpy(out.data() + 29, l.data(), l.size());
  // Every fifth record gets four blanks, the null value of key 5. The others get k12 and a digit
  // from 0 to 6, so record 8 has k121.
  std::memcpy(out.data() + 34, i % 5 == 0 ? "    " : "k123", 4);
  out[34 + 3] = static_cast<char>(i % 5 == 0 ? ' ' : '0' + i % 7);
}

TEST(GenuineFile, SortsLikeTheEnginesOwnFiles) {
  const SyntheticFile spec = ManyKeyTypes();
  Open f;
  const std::string path = f.h.Path("GENUINE.DAT");
  // Of the 120 records, 7 and 50 are left out of the finished file, which gives the 118 expected
  // below.
  WriteSyntheticFile(path, spec, 120, ManyKeysRecord, {7, 50});
  ASSERT_EQ(f.Start(path), 0);
  // The same records in the engine's own file with the same keys (all but
  // key 6, whose type the engine does not keep).
  auto reader = std::make_unique<Reader>();
  ASSERT_EQ(reader->Open(path), 0);
  // The layout is copied while the temporary file object still exists, so own does not refer to
  // anything that ends with this statement.
  engine::FileLayout own = GenuineFile(std::move(reader)).layout();
  own.keys.pop_back();
  std::string ownBlock(128, '\0');
  ASSERT_EQ(f.h.Create("OWN.DAT", engine::CreateStructureOf(own)), 0);
  ASSERT_EQ(f.h.Open(ownBlock, "OWN.DAT"), 0);
  // Inserted in the genuine file's physical order, so that records with
  // equal keys come in the same order from both.
  Reader physical;
  ASSERT_EQ(physical.Open(path), 0);
  // An assertion that fails in the callback leaves only that call of it, not the test; the scan
  // then goes on with the next record.
  ASSERT_EQ(physical.Scan([&](uint32_t, const uint8_t* p) {
    ASSERT_EQ(f.h.Insert(ownBlock, std::string(reinterpret_cast<const char*>(p), 48)), 0);
  }),
            0);
  std::string record;
  for (int16_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const auto genuine = f.Walk(k, 48);
    std::vector<std::string> engineOrder;
    int16_t status = f.h.Get(kGetFirst, ownBlock, k, "", record, 48);
    while (status == 0) {
      engineOrder.push_back(record);
      status = f.h.Get(kGetNext, ownBlock, k, "", record, 48);
    }
    // Of the 24 multiples of five below 120, 50 is gone, so 23 records are null on key 5 and 95
    // are left to walk.
    EXPECT_EQ(genuine.size(), k == 5 ? 118u - 23u : 118u);  // every fifth but 50 is null on key 5
    EXPECT_EQ(genuine, engineOrder);
  }
  EXPECT_EQ(f.Get(kGetFirst, 6, record, 48), 6);  // key 6 cannot be ordered
}

TEST(GenuineFile, DescribesWhatItFindsForPeople) {
  HV_GENUINE_FIXTURE(path, "MULTIACS.DAT");
  std::string text;
  EXPECT_EQ(DescribeGenuineFile(path, text), 0);
  EXPECT_EQ(text, "genuine 6.1 file, variable-length records, read-only");
  hv::testing::TempDir dir;
  std::string bytes = Slurp(path);
  // Only the bytes in memory are changed and written to a temporary directory; the fixture itself
  // stays as it is.
  bytes[0x106] = 0x09;  // compressed
  EXPECT_EQ(DescribeGenuineFile(dir.Write("C.DAT", bytes), text), status::kNotDataFile);
  EXPECT_EQ(text, "a compressed genuine file: compressed records cannot be read");
  EXPECT_EQ(DescribeGenuineFile(dir.Write("T.DAT", "plain text"), text), status::kNotDataFile);
  EXPECT_EQ(text, "not a genuine record-manager file");
}

// A refusal must give no file object and a status that carries the full path, while a success
// gives an object and a status with no file name in it.
TEST(GenuineFile, TheOpenerNamesTheFileItRefuses) {
  hv::testing::TempDir dir;
  SyntheticFile spec;
  spec.recordLength = 32;
  KeySegment account;
  account.length = 4;
  spec.segments = {account};
  WriteSyntheticFile(dir.path() + "GOOD.DAT", spec, 3,
                     [](size_t i, std::string& out) { out = std::to_string(1000 + i); });
  dir.Write("TEXT.DAT", std::string(4096, 'x'));
  struct Case {
    const char* name;
    int16_t status;
  };
  for (const Case& c : {Case{"GOOD.DAT", status::kOk}, Case{"TEXT.DAT", status::kNotDataFile}}) {
    SCOPED_TRACE(c.name);
    const engine::OpenedFile opened = OpenGenuineFile(dir.path() + c.name, true);
    EXPECT_EQ(opened.status.code(), c.status);
    EXPECT_EQ(opened.value != nullptr, c.status == status::kOk);
    EXPECT_EQ(opened.status.file(), c.status == status::kOk ? "" : dir.path() + c.name);
  }
}

}  // namespace
}  // namespace hv::genuine
