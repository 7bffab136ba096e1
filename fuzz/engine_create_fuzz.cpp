// The record engine creating a file from an arbitrary create structure (as
// a dictionary's definition gives it) and filling it with arbitrary
// records: every key of every record goes through the key codec. Each key
// must then walk every record it holds, in the order of its encoded bytes,
// the same number forwards and backwards.
//
// Input: a flags byte (bit 0: the inserts in one transaction), the
// structure's length (16 bits), the structure, then the records, each of
// the structure's record length.
#include <cstring>
#include <vector>

#include "engine/file_layout.h"
#include "engine/record_engine.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int16_t kOpen = 0, kClose = 1, kInsert = 2, kNext = 6, kPrevious = 7, kFirst = 12,
                  kLast = 13, kCreate = 14, kBegin = 19, kEnd = 20;
constexpr size_t kMaxRecords = 64;

struct Session {
  hv::engine::RecordEngine engine;
  std::string block = std::string(128, '\0');
  std::vector<char> data = std::vector<char>(65535);
  std::string key = std::string(255, '\0');

  int16_t Call(int16_t op, int16_t keyNumber, uint16_t length = 65535) {
    return engine.Call(op, block, data.data(), length, key, keyNumber);
  }
};

// Walks key k from `first` with `step`; the records' encoded keys must come
// in order (descending for a walk backwards). Returns how many it found.
size_t Walk(Session& s, const hv::engine::KeyDef& key, int16_t k, int16_t first, int16_t step) {
  std::string previous, current;
  size_t count = 0;
  for (int16_t op = first; s.Call(op, k) == 0; op = step) {
    hv::engine::EncodeRecordKey(key, s.data.data(), current);
    if (count > 0) {
      const int order = previous.compare(current);
      if (step == kNext ? order > 0 : order < 0)
        hv::fuzz::Fault("key " + std::to_string(k) + " walks out of order");
    }
    previous.swap(current);
    if (++count > kMaxRecords) hv::fuzz::Fault("a walk finds more records than were inserted");
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  hv::fuzz::InputCursor in(bytes, size);
  const uint8_t flags = in.Byte();
  const uint16_t length = in.Number<uint16_t>();
  std::string_view rest = in.Rest();
  const std::string structure(rest.substr(0, length));
  rest.remove_prefix(structure.size());

  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    hv::fuzz::RemoveScratch(std::string("NEW.DAT") + suffix);
  const std::string path = hv::fuzz::ScratchDir() + "NEW.DAT";
  Session s;
  std::memcpy(s.data.data(), structure.data(), structure.size());
  s.key.replace(0, path.size() + 1, path + " ");
  const int16_t created = s.Call(kCreate, 0, static_cast<uint16_t>(structure.size()));
  hv::engine::FileLayout layout;
  const int16_t parsed =
      hv::engine::ParseCreateStructure(structure.data(), structure.size(), layout);
  if (created != 0) {
    if (parsed == 0) hv::fuzz::Fault("a usable structure refused with " + std::to_string(created));
    return 0;
  }
  if (parsed != 0) hv::fuzz::Fault("a refused structure created");
  if (s.Call(kOpen, 0) != 0) hv::fuzz::Fault("a new file does not open");
  s.key.assign(255, '\0');

  const bool transaction = (flags & 1) != 0;
  if (transaction && s.Call(kBegin, 0) != 0) hv::fuzz::Fault("no transaction");
  std::vector<size_t> held(layout.keys.size());
  std::string encoded;
  for (size_t n = 0; n < kMaxRecords && rest.size() >= layout.recordLength; ++n) {
    std::memcpy(s.data.data(), rest.data(), layout.recordLength);
    if (s.Call(kInsert, 0, layout.recordLength) == 0) {
      for (size_t k = 0; k < layout.keys.size(); ++k)
        if (hv::engine::EncodeRecordKey(layout.keys[k], rest.data(), encoded)) ++held[k];
    }
    rest.remove_prefix(layout.recordLength);
  }
  if (transaction && s.Call(kEnd, 0) != 0) hv::fuzz::Fault("the transaction does not end");

  for (size_t k = 0; k < layout.keys.size(); ++k) {
    const auto keyPath = static_cast<int16_t>(k);
    const size_t forwards = Walk(s, layout.keys[k], keyPath, kFirst, kNext);
    const size_t backwards = Walk(s, layout.keys[k], keyPath, kLast, kPrevious);
    if (forwards != held[k] || backwards != held[k])
      hv::fuzz::Fault("key " + std::to_string(k) + " holds " + std::to_string(held[k]) +
                      " records, walks " + std::to_string(forwards) + " and " +
                      std::to_string(backwards));
  }
  s.Call(kClose, 0);
  return 0;
}
