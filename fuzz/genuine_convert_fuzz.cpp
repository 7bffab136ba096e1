// hvtool convert over arbitrary genuine files: a file the reader accepts
// is converted whole or not at all (no file left behind), and every key of the converted file
// walks the same records in the same order as the genuine file's key
// (both opened through the record engine).
//
// Input: the genuine file.
#include <vector>

#include "apps/hvtool/data/convert.h"
#include "engine/record_engine.h"
#include "fuzz/fuzz_support.h"
#include "genuine/genuine_file.h"

namespace {

constexpr int16_t kOpen = 0, kNext = 6, kStat = 15, kFirst = 12;
constexpr int kSteps = 200;

struct Open {
  hv::engine::RecordEngine& engine;
  std::string block = std::string(128, '\0');
  std::vector<char> data = std::vector<char>(65535);
  std::string key = std::string(255, '\0');
  uint16_t length = 0;

  int16_t Call(int16_t op, int16_t keyNumber) {
    length = 65535;
    return engine.Call(op, block, data.data(), length, key, keyNumber);
  }
  std::string Record() const { return {data.data(), length}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  hv::fuzz::ClearScratch();
  const std::string source =
      hv::fuzz::WriteScratch("GENUINE.DAT", {reinterpret_cast<const char*>(bytes), size});
  const std::string converted = hv::fuzz::ScratchDir() + "CONVERTED.DAT";
  const hv::tool::ConvertOutcome outcome = hv::tool::ConvertGenuineFile(source, converted, true);
  const std::vector<std::string> left = hv::fuzz::ScratchNames();
  if (!outcome.done) {
    if (left != std::vector<std::string>{"GENUINE.DAT"})
      hv::fuzz::Fault("a failed convert left " + left.back());
    return 0;
  }
  if (left != std::vector<std::string>{"CONVERTED.DAT", "GENUINE.DAT"})
    hv::fuzz::Fault("a convert left " + std::to_string(left.size()) + " files");

  hv::engine::RecordEngine engine(hv::genuine::WithGenuineFiles());
  Open a{engine}, b{engine};
  a.key.replace(0, source.size() + 1, source + " ");
  b.key.replace(0, converted.size() + 1, converted + " ");
  if (a.Call(kOpen, -2) != 0 || b.Call(kOpen, -2) != 0)
    hv::fuzz::Fault("a converted pair does not open");
  a.key.assign(255, '\0');
  b.key.assign(255, '\0');
  if (a.Call(kStat, 0) != 0 || b.Call(kStat, 0) != 0) hv::fuzz::Fault("no stat");
  const auto keys = static_cast<int16_t>(static_cast<uint8_t>(a.data[4]));
  for (int16_t k = 0; k < keys; ++k) {
    int16_t sa = a.Call(kFirst, k), sb = b.Call(kFirst, k);
    for (int step = 0; step < kSteps && (sa == 0 || sb == 0); ++step) {
      if (sa != sb || a.Record() != b.Record())
        hv::fuzz::Fault("key " + std::to_string(k) + " differs at record " + std::to_string(step) +
                        ": statuses " + std::to_string(sa) + ", " + std::to_string(sb));
      sa = a.Call(kNext, k);
      sb = b.Call(kNext, k);
    }
  }
  return 0;
}
