// The record engine opening a file whose bytes are the input: its own
// database files and, through the opener, genuine files (also described, as
// hvtool dump names a genuine file's format). Whatever the bytes, every call
// gives a status; a file that opens is walked on its keys in both
// directions, sought, stat'ed and found again by address.
//
// Input: a byte choosing the open mode and a byte giving one more key path
// to try, then the file.
#include <cstring>
#include <vector>

#include "engine/record_engine.h"
#include "fuzz/fuzz_support.h"
#include "genuine/genuine_file.h"

namespace {

constexpr int16_t kOpen = 0, kClose = 1, kStat = 15, kGetPosition = 22, kGetDirect = 23;
constexpr int16_t kEqual = 5, kNext = 6, kPrevious = 7, kGreater = 8, kLessOrEqual = 11,
                  kFirst = 12, kLast = 13;
constexpr int kSteps = 64;

struct Session {
  hv::engine::RecordEngine& engine;
  std::string block = std::string(128, '\0');
  std::vector<char> data = std::vector<char>(65535);
  std::string key = std::string(255, '\0');

  int16_t Call(int16_t op, int16_t keyNumber, uint16_t length = 65535) {
    return engine.Call(op, block, data.data(), length, key, keyNumber);
  }

  void Walk(int16_t path) {
    if (Call(kFirst, path) == 0) {
      for (int i = 0; i < kSteps && Call(kNext, path) == 0; ++i) {
      }
    }
    if (Call(kLast, path) == 0) {
      for (int i = 0; i < kSteps && Call(kPrevious, path) == 0; ++i) {
      }
      // The key of the last record, sought again.
      Call(kEqual, path);
      Call(kGreater, path);
      Call(kLessOrEqual, path);
      uint16_t length = 4;
      if (Call(kGetPosition, path, length) == 0) {
        Call(kGetDirect, path);
        Call(kNext, path);
      }
      // A buffer too short for any record.
      Call(kFirst, path, 1);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  hv::fuzz::InputCursor in(bytes, size);
  static constexpr int16_t kModes[] = {0, -1, -2, -3, -4};
  const int16_t mode = kModes[in.Byte() % 5];
  const auto extraPath = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
  // Leftovers of a database's journal would change what the next input opens.
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    hv::fuzz::RemoveScratch(std::string("DATA.DAT") + suffix);
  const std::string path = hv::fuzz::WriteScratch("DATA.DAT", in.Rest());

  std::string description;
  hv::genuine::DescribeGenuineFile(path, description);

  hv::engine::EngineOptions options;
  options.busyTimeoutMs = 0;
  hv::engine::RecordEngine engine(hv::genuine::WithGenuineFiles(options));
  Session s{engine};
  s.key.replace(0, path.size() + 1, path + " ");
  if (s.Call(kOpen, mode) != 0) return 0;
  s.key.assign(255, '\0');
  s.Call(kStat, 0);
  for (int16_t k = 0; k < 4; ++k) s.Walk(k);
  s.Walk(extraPath);
  s.Call(kClose, 0);
  return 0;
}
