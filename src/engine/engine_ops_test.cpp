// Create, open, insert, stat, addresses and the statuses of each operation.
#include <gtest/gtest.h>

#include "testing/engine_test_support.h"

namespace hv::engine::testing {
namespace {

// Runs the engine by operation code and compares the status, the returned buffers and the counts
// from stat with fixed values. The create and open tests build their own harness, while the later
// ones share a fixture that makes and opens a new two-key file for each test. The position block
// carries the open file and its current record from call to call, so the order of calls within a
// test matters: a get next goes on from whatever the last successful get, direct or insert made
// current.
constexpr uint16_t kExt = 0x0100, kDup = 0x0001, kSeg = 0x0010;

// 16-byte records: a 6-byte name (key 0, unique), a 4-byte signed number
// (key 1, duplicates), then filler.
const std::string kTwoKeys = Structure(16, 2, {{1, 6, 0}, {7, 4, kExt | kDup, 1}});

// Builds exactly 16 bytes: the name padded with blanks (or cut) to 6, the number in 4, then 6
// dots. Rec("amy", -2) has "amy" and three blanks as its key 0 value, so lookups must pass the
// blanks too.
std::string Rec(const std::string& name, int32_t n) {
  std::string s = name;
  s.resize(6, ' ');
  return s + Le(n) + "......";
}

struct CreateCase {
  const char* what;
  std::string structure;
  int16_t status;
};

TEST(EngineCreate, StructuresAreCheckedBeforeAnythingIsWritten) {
  // The cases have one error apiece, so the status can be put down to it. A segment at 14 of
  // length 4 needs bytes 14 to 17 of a 16-byte record, and the two chained segments of 200 and 100
  // bytes make one key of 300, over the limit of 255.
  const std::vector<CreateCase> cases = {
      {"page size not a multiple of 512", Structure(16, 1, {{1, 4, 0}}, 1000), 24},
      {"page size zero", Structure(16, 1, {{1, 4, 0}}, 0), 24},
      {"record length below 4", Structure(3, 1, {{1, 2, 0}}), 28},
      {"segment starts at 0", Structure(16, 1, {{0, 4, 0}}), 27},
      {"segment past the record", Structure(16, 1, {{14, 4, 0}}), 27},
      {"segment of length 0", Structure(16, 1, {{1, 0, 0}}), 29},
      {"integer of 3 bytes", Structure(16, 1, {{1, 3, kExt, 1}}), 29},
      {"float of 6 bytes", Structure(16, 1, {{1, 6, kExt, 2}}), 29},
      {"unknown extended type", Structure(16, 1, {{1, 4, kExt, 255}}), 29},
      {"key longer than 255", Structure(400, 1, {{1, 200, kSeg}, {201, 100, 0}}), 29},
      {"more keys than segments", Structure(16, 2, {{1, 4, 0}}), 25},
      {"last segment chains on", Structure(16, 1, {{1, 4, kSeg}}), 25},
      {"shorter than a file specification", std::string(10, '\0'), 25},
  };
  for (const CreateCase& c : cases) {
    // A new harness per case means that no file of an earlier case can be there; status 12 from
    // the open then shows that the refused create left no file behind.
    Harness h;
    EXPECT_EQ(h.Create("BAD.DAT", c.structure), c.status) << c.what;
    std::string block(128, ' ');
    EXPECT_EQ(h.Open(block, "BAD.DAT"), 12) << c.what;
  }
}

TEST(EngineCreate, KeyNumberMinusOneRefusesAnExistingFileAndZeroReplacesIt) {
  Harness h;
  ASSERT_EQ(h.Create("A.DAT", kTwoKeys), 0);
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, "A.DAT"), 0);
  ASSERT_EQ(h.Insert(block, Rec("one", 1)), 0);
  ASSERT_EQ(h.Close(block), 0);
  EXPECT_EQ(h.Create("A.DAT", kTwoKeys, -1), 59);
  ASSERT_EQ(h.Open(block, "A.DAT"), 0);
  std::string record;
  EXPECT_EQ(h.Get(12, block, 0, "", record, 16), 0) << "the refused create kept the record";
  ASSERT_EQ(h.Close(block), 0);
  ASSERT_EQ(h.Create("A.DAT", kTwoKeys, 0), 0);
  ASSERT_EQ(h.Open(block, "A.DAT"), 0);
  // The same get first that found "one" above now meets the end of the file, so the replaced file
  // starts empty.
  EXPECT_EQ(h.Get(12, block, 0, "", record, 16), 9);
  // A create leaves nothing open: closing a block that was never opened is 3.
  std::string fresh(128, ' ');
  EXPECT_EQ(h.Close(fresh), 3);
}

TEST(EngineCreate, FileWithoutKeysTakesRecordsReachedByAddress) {
  Harness h;
  ASSERT_EQ(h.Create("NOKEY.DAT", Structure(8, 0, {})), 0);
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, "NOKEY.DAT"), 0);
  ASSERT_EQ(h.Insert(block, "12345678"), 0);
  std::string data(8, ' ');
  std::string key(4, ' ');
  // The insert made the record current even without a key, so its address can be asked for. It
  // lands in the first 4 bytes of data, and the next call reads it from there before overwriting
  // the buffer with the record.
  ASSERT_EQ(h.Call(22, block, data, key, 0), 0);
  ASSERT_EQ(h.Call(23, block, data, key, 0), 0);
  EXPECT_EQ(data, "12345678");
  std::string record;
  EXPECT_EQ(h.Get(12, block, 0, "", record, 8), 6);
}

TEST(EngineOpen, MissingForeignAndReadOnlyFiles) {
  Harness h;
  std::string block(128, ' ');
  EXPECT_EQ(h.Open(block, "NONE.DAT"), 12);
  std::string empty(1, '\0');
  std::string data(16, ' ');
  EXPECT_EQ(h.Call(0, block, data, empty, 0), 12);
  h.dir.Write("TEXT.DAT", "just some text, not a data file\n");
  EXPECT_EQ(h.Open(block, "TEXT.DAT"), 30);
  ASSERT_EQ(h.Create("RO.DAT", kTwoKeys), 0);
  ASSERT_EQ(h.Open(block, "RO.DAT", -2), 0);
  EXPECT_EQ(h.Insert(block, Rec("x", 1)), 46);
  std::string other(128, ' ');
  // The file stays open read-only through the first block all the while. The insert after the loop
  // goes through the last mode, -4, and succeeds, so read-only belongs to one open and not to the
  // file. It would give 5 if the refused insert of "x" had been stored.
  for (int16_t mode : std::vector<int16_t>{0, -1, -3, -4}) {
    ASSERT_EQ(h.Open(other, "RO.DAT", mode), 0) << mode;
  }
  EXPECT_EQ(h.Insert(other, Rec("x", 1)), 0);
}

class EngineOps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(h.Create("OPS.DAT", kTwoKeys), 0);
    ASSERT_EQ(h.Open(block, "OPS.DAT"), 0);
  }
  // Inserted in neither key's order. Key 0 gives amy, bob, cy, dan, eve; key 1 gives amy, dan (-2)
  // and then bob, cy, eve (7). The tests below rely on both orders. A failed assertion here leaves
  // only this helper, not the test that called it.
  void Fill() {
    for (auto [name, n] : std::vector<std::pair<std::string, int32_t>>{
             {"bob", 7}, {"amy", -2}, {"cy", 7}, {"dan", -2}, {"eve", 7}}) {
      ASSERT_EQ(h.Insert(block, Rec(name, n)), 0) << name;
    }
  }
  std::string Stat() {
    std::string data(64, ' ');
    std::string key(64, ' ');
    EXPECT_EQ(h.Call(15, block, data, key, 0), 0);
    // 16 bytes for the file and 16 for each of the two key segments make 48, however much larger
    // the buffer is.
    EXPECT_EQ(h.length, 48);
    return data;
  }
  Harness h;
  std::string block = std::string(128, ' ');
};

uint32_t Long(const std::string& s, size_t at) { return Address(s.substr(at, 4)); }
// Low byte first: the bytes 0x00 0x04 give 1024. The casts to uint8_t keep a byte above 0x7F from
// being extended with its sign and spoiling the high half.
uint16_t Word(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) |
                               (static_cast<uint8_t>(s[at + 1]) << 8));
}

TEST_F(EngineOps, StatGivesTheLayoutCountsAndDistinctValues) {
  std::string empty = Stat();
  EXPECT_EQ(Word(empty, 0), 16);
  EXPECT_EQ(Word(empty, 2), 1024);
  EXPECT_EQ(Word(empty, 4), 2);
  EXPECT_EQ(Long(empty, 6), 0u);
  // Key entries start at 16 and 32. Within an entry the position is at +0, the length at +2, the
  // flags at +4, the count of distinct values at +6 and the extended type at +10, hence 42 for key
  // 1.
  EXPECT_EQ(Word(empty, 16), 1);  // key 0 position
  EXPECT_EQ(Word(empty, 18), 6);  // its length
  EXPECT_EQ(Word(empty, 34), 4);  // key 1 length
  EXPECT_EQ(Word(empty, 36), kExt | kDup);
  EXPECT_EQ(static_cast<uint8_t>(empty[42]), 1);  // extended type
  Fill();
  std::string full = Stat();
  EXPECT_EQ(Long(full, 6), 5u);
  EXPECT_EQ(Long(full, 16 + 6), 5u);  // distinct names
  EXPECT_EQ(Long(full, 32 + 6), 2u);  // distinct numbers
  // One byte less than the 48 that the answer needs.
  std::string small(47, ' ');
  std::string key(4, ' ');
  EXPECT_EQ(h.Call(15, block, small, key, 0), 22);
}

TEST_F(EngineOps, UniqueKeysRefuseDuplicatesAndLeaveTheFileAsItWas) {
  Fill();
  EXPECT_EQ(h.Insert(block, Rec("amy", 100)), 5);
  EXPECT_EQ(Long(Stat(), 6), 5u);
  std::string record;
  // The number 100 came only with the refused record. Not finding it on key 1 shows that no entry
  // of that record stayed behind in the other key.
  ASSERT_EQ(h.Get(5, block, 1, Le<int32_t>(100), record, 16), 4);
}

TEST_F(EngineOps, DuplicatesComeInInsertionOrder) {
  Fill();
  std::string record;
  std::vector<std::string> names;
  // 7 is the highest number in the file, so get next runs into the end of the key right after eve;
  // a further value would have to be filtered out here.
  for (int16_t s = h.Get(5, block, 1, Le<int32_t>(7), record, 16); s == 0;
       s = h.Get(6, block, 1, "", record, 16)) {
    names.push_back(record.substr(0, 3));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"bob", "cy ", "eve"}));
}

TEST_F(EngineOps, InsertMakesTheNewRecordCurrent) {
  Fill();
  std::string data = Rec("cat", 0);
  std::string key(6, ' ');
  ASSERT_EQ(h.Call(2, block, data, key, 0), 0);
  // The insert also fills the key buffer, which held blanks, with the new record's value on the
  // key number passed.
  EXPECT_EQ(key, "cat   ");
  std::string record;
  ASSERT_EQ(h.Get(6, block, 0, "", record, 16), 0);
  EXPECT_EQ(record.substr(0, 3), "cy ");
}

TEST_F(EngineOps, PositionAndDirectFindTheSameRecordAndWalkOnFromIt) {
  std::string data(16, ' ');
  std::string key(6, ' ');
  EXPECT_EQ(h.Call(22, block, data, key, 0), 8) << "no current record yet";
  Fill();
  std::string record;
  ASSERT_EQ(h.Get(5, block, 0, "dan   ", record, 16), 0);
  ASSERT_EQ(h.Call(22, block, data, key, 0), 0);
  EXPECT_EQ(h.length, 4);
  const std::string danAddress = data.substr(0, 4);
  ASSERT_EQ(h.Get(12, block, 0, "", record, 16), 0);  // elsewhere: amy
  // A bad address changes nothing: get next goes on from amy.
  for (uint32_t bad : {0u, 999u, 0x80000000u}) {
    data = Le(bad) + std::string(12, ' ');
    EXPECT_EQ(h.Call(23, block, data, key, 0), 43) << bad;
  }
  ASSERT_EQ(h.Get(6, block, 0, "", record, 16), 0);
  EXPECT_EQ(record.substr(0, 3), "bob");
  // Direct on key 1 makes dan current there: dan is the second -2, so next on
  // key 1 is bob (the first 7) and previous from bob is dan again.
  data = danAddress + std::string(12, ' ');
  std::string key1(4, ' ');
  ASSERT_EQ(h.Call(23, block, data, key1, 1), 0);
  EXPECT_EQ(data, Rec("dan", -2));
  // Direct hands back the value of the key it was asked for, here the number and not the name.
  EXPECT_EQ(key1, Le<int32_t>(-2));
  ASSERT_EQ(h.Get(6, block, 1, "", record, 16), 0);
  EXPECT_EQ(record.substr(0, 3), "bob");
  ASSERT_EQ(h.Get(7, block, 1, "", record, 16), 0);
  EXPECT_EQ(record.substr(0, 3), "dan");
}

TEST_F(EngineOps, ShortBuffersAndBadKeyNumbers) {
  Fill();
  std::string record;
  EXPECT_EQ(h.Get(12, block, 0, "", record, 15), 22);
  EXPECT_EQ(h.Get(12, block, 2, "", record, 16), 6);
  EXPECT_EQ(h.Get(12, block, -1, "", record, 16), 6);
  // One byte too long, 17 instead of 16, is refused just as a buffer that is too short.
  std::string data = Rec("zed", 1) + "x";
  std::string key(6, ' ');
  EXPECT_EQ(h.Call(2, block, data, key, 0), 22) << "records are of one length";
  std::string shortKey(3, ' ');
  EXPECT_EQ(h.Call(12, block, record, shortKey, 0), 21);
  std::string tiny(2, ' ');
  // Makes a record current first; without one the next call would give 8 and never show that 2
  // bytes are too few for a 4-byte address.
  ASSERT_EQ(h.Get(12, block, 0, "", record, 16), 0);
  EXPECT_EQ(h.Call(22, block, tiny, key, 0), 22);
  EXPECT_EQ(Long(Stat(), 6), 5u);
}

TEST_F(EngineOps, LockBiasesReadAlikeAndOtherCodesAreInvalid) {
  Fill();
  for (int bias : {0, 100, 200, 300, 400}) {
    std::string record;
    ASSERT_EQ(h.Get(static_cast<int16_t>(12 + bias), block, 0, "", record, 16), 0) << bias;
    ASSERT_EQ(h.Get(static_cast<int16_t>(6 + bias), block, 0, "", record, 16), 0) << bias;
    // Bob is second on key 0, so the biased get first and get next moved the cursor as the plain
    // ones do: 312 acts as 12, and 306 as 6.
    EXPECT_EQ(record.substr(0, 3), "bob") << bias;
  }
  std::string data = Rec("new", 1);
  std::string key(6, ' ');
  // The record itself is valid, so status 1 is about the code: the bias that reads accept is not
  // accepted on an insert.
  EXPECT_EQ(h.Call(102, block, data, key, 0), 1);
  for (int16_t code : std::vector<int16_t>{3, 4, 16, 99, 506, -1})
    EXPECT_EQ(h.Call(code, block, data, key, 0), 1);
}

TEST_F(EngineOps, TransactionsCommitOrUndoTheirInserts) {
  std::string none;
  std::string key(6, ' ');
  EXPECT_EQ(h.Call(20, block, none, key, 0), 39);
  ASSERT_EQ(h.Call(19, block, none, key, 0), 0);
  // The refused second begin leaves the first transaction open, so the insert and the undo that
  // follow still belong to it.
  EXPECT_EQ(h.Call(19, block, none, key, 0), 37);
  ASSERT_EQ(h.Insert(block, Rec("gone", 1)), 0);
  ASSERT_EQ(h.Call(21, block, none, key, 0), 0);
  EXPECT_EQ(Long(Stat(), 6), 0u);
  ASSERT_EQ(h.Call(19, block, none, key, 0), 0);
  ASSERT_EQ(h.Insert(block, Rec("kept", 1)), 0);
  ASSERT_EQ(h.Insert(block, Rec("kept", 2)), 5) << "a refused insert inside keeps the others";
  ASSERT_EQ(h.Insert(block, Rec("also", 2)), 0);
  ASSERT_EQ(h.Call(20, block, none, key, 0), 0);
  ASSERT_EQ(h.Close(block), 0);
  // Counting after a close and a new open shows that the two accepted records, "kept" and "also",
  // are in the file itself and not just in the open transaction.
  ASSERT_EQ(h.Open(block, "OPS.DAT"), 0);
  EXPECT_EQ(Long(Stat(), 6), 2u);
}

}  // namespace
}  // namespace hv::engine::testing
