// The salvage reader over arbitrary files: whatever the bytes, the open
// gives a status or a reader that reads every page it found to the end,
// handing over only records at least as long as the layout's fixed part
// and placed inside the file, and counting what it hands over. A small
// definition is always given, so that files whose control records are gone
// are read from their pages too. Reads outside the file, hangs and huge
// allocations are the sanitizers' and libFuzzer's to find.
//
// Input: the damaged file.
#include "engine/file_layout.h"
#include "fuzz/fuzz_support.h"
#include "genuine/salvage_reader.h"

namespace {

hv::engine::FileLayout Definition() {
  hv::engine::FileLayout layout;
  layout.recordLength = 16;
  layout.pageSize = 512;
  hv::engine::KeyDef key;
  key.segments = {hv::engine::KeySegment{}};
  key.segments[0].length = 4;
  key.length = 4;
  layout.keys = {key};
  return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  hv::fuzz::ClearScratch();
  const std::string path =
      hv::fuzz::WriteScratch("DAMAGED.DAT", {reinterpret_cast<const char*>(bytes), size});
  static const hv::engine::FileLayout definition = Definition();
  hv::genuine::SalvageReader reader;
  hv::genuine::SalvageOptions options;
  options.definition = &definition;
  options.keepDoubtful = (size & 1) != 0;
  if (reader.Open(path, options) != 0) {
    if (reader.message().empty()) hv::fuzz::Fault("a refusal without a reason");
    return 0;
  }
  const size_t fixed = reader.target().recordLength;
  uint64_t handed = 0;
  reader.Read([&](uint64_t offset, const std::string& record) {
    if (offset >= size) hv::fuzz::Fault("a record placed outside the file");
    if (record.size() < fixed) hv::fuzz::Fault("a record shorter than its fixed part");
    ++handed;
  });
  if (handed != reader.findings().records) hv::fuzz::Fault("the records counted wrong");
  return 0;
}
