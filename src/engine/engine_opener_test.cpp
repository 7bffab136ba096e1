// Files that are not the engine's own go to the opener, and every operation
// on them reaches the EngineFile it returned.
#include <gtest/gtest.h>

#include "testing/engine_test_support.h"

namespace hv::engine::testing {
namespace {

// The record sits outside the fake so that it outlives it: the "destroyed" entry is written when
// the engine drops the file, and the test reads the log after that.
struct Calls {
  std::vector<std::string> log;
  bool closed = false;
};

class FakeFile : public EngineFile {
 public:
  explicit FakeFile(Calls& calls) : calls_(calls) {}
  ~FakeFile() override { calls_.log.push_back("destroyed"); }
  // Writes one byte and shortens dataLength to 1, so the test can tell that both come back through
  // the engine to the caller.
  int16_t Get(GetOp op, char* data, uint16_t& dataLength, std::string&, int16_t key) override {
    calls_.log.push_back("get " + std::to_string(static_cast<int>(op)) + " key " +
                         std::to_string(key));
    data[0] = 'R';
    dataLength = 1;
    return 0;
  }
  // The statuses 8, 43 and 46 differ from each other and from 0, so a result shows which method
  // was reached and that the engine passed its status on unchanged.
  int16_t GetPosition(char*, uint16_t&) override { return Log("position", 8); }
  int16_t GetDirect(char*, uint16_t&, std::string&, int16_t) override { return Log("direct", 43); }
  int16_t Insert(const char*, uint16_t, std::string&, int16_t) override {
    return Log("insert", 46);
  }
  int16_t Stat(char*, uint16_t&, std::string&) override { return Log("stat", 0); }
  int16_t Close() override { return Log("close", 0); }

 private:
  int16_t Log(const char* what, int16_t status) {
    calls_.log.push_back(what);
    return status;
  }
  Calls& calls_;
};

TEST(EngineOpener, OtherFilesReachTheOpenersFile) {
  Calls calls;
  std::vector<std::pair<std::string, bool>> opened;
  EngineOptions options;
  options.opener = [&](const std::string& path, bool readOnly) -> OpenedFile {
    opened.emplace_back(path, readOnly);
    // Refused without a status: the engine says 30.
    if (path.ends_with("NOT.DAT")) return {nullptr, Status::Ok()};
    if (path.ends_with("BAD.DAT")) return {nullptr, Status::Record(status::kIoError)};
    return {std::make_unique<FakeFile>(calls), Status::Ok()};
  };
  // The harness is declared after calls and opened, so it is destroyed before them and the
  // opener's references stay valid.
  Harness h(std::move(options));
  h.dir.Write("OLD.DAT", std::string(512, '\0'));
  h.dir.Write("NOT.DAT", "text");
  h.dir.Write("BAD.DAT", "damaged");
  std::string block(128, ' ');
  EXPECT_EQ(h.Open(block, "NOT.DAT"), 30);
  EXPECT_EQ(h.Open(block, "BAD.DAT"), 2);  // the opener's own status
  // Mode -2 has to reach the opener as readOnly true, which opened[2] checks below. The two
  // refused opens were recorded as well, hence three entries.
  ASSERT_EQ(h.Open(block, "OLD.DAT", -2), 0);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2], std::make_pair(h.Path("OLD.DAT"), true));
  std::string record;
  // The log shows this as "get 6 key 2": the engine takes 300 off the operation before it calls
  // the file.
  EXPECT_EQ(h.Get(306, block, 2, "", record, 10), 0);
  EXPECT_EQ(record[0], 'R');
  EXPECT_EQ(h.length, 1);
  std::string data(8, ' ');
  std::string key(8, ' ');
  EXPECT_EQ(h.Call(22, block, data, key, 0), 8);
  EXPECT_EQ(h.Call(23, block, data, key, 0), 43);
  EXPECT_EQ(h.Call(2, block, data, key, 0), 46);
  EXPECT_EQ(h.Call(15, block, data, key, 0), 0);
  EXPECT_EQ(h.Close(block), 0);
  // "close" comes before "destroyed", and both are there once the engine's close has returned.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"get 6 key 2", "position", "direct", "insert",
                                                 "stat", "close", "destroyed"}));
  // The block no longer stands for an open file, so the get fails with 3.
  EXPECT_EQ(h.Get(6, block, 0, "", record, 10), 3);
}

// The same 512 zero bytes that an opener accepted above give 30 here, as a refusal without a
// status does.
TEST(EngineOpener, WithoutAnOpenerOtherFilesAreNotDataFiles) {
  Harness h;
  h.dir.Write("OLD.DAT", std::string(512, '\0'));
  std::string block(128, ' ');
  EXPECT_EQ(h.Open(block, "OLD.DAT"), 30);
}

}  // namespace
}  // namespace hv::engine::testing
