/*
 * Answers the engine's gets, stats and inserts from a foreign data file that is only read. A
 * Reader supplies records by address, and EngineLayoutOf turns its layout into the engine's terms.
 * Each key path gets a KeyOrder, a sorted list of record addresses, built on first use. Get turns
 * an operation into an index in that list and Take fetches the record; current_, path_, index_ and
 * onPath_ carry the position from one call to the next. GetDirect sets the same position from an
 * address, and PlaceOn carries it over to another key path.
 */
#include "genuine/genuine_file.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/record_codes.h"
#include "platform/status.h"

namespace hv::genuine {

engine::FileLayout EngineLayoutOf(const Layout& l) {
  engine::FileLayout out;
  out.recordLength = l.recordLength;
  out.pageSize = l.pageSize;
  out.fileFlags = l.fileFlags;
  for (const Collation& c : l.collations) {
    auto copy = std::make_shared<engine::Collating>();
    copy->name = c.name;
    copy->table = c.table;
    out.collatings.push_back(std::move(copy));
  }
  for (const KeySegment& s : l.segments) {
    // The key list grows to the highest key number met, so a first segment of key 2 makes three
    // keys. A number that no segment names stays a key without segments, which KeyUsable rejects.
    if (out.keys.size() <= static_cast<size_t>(s.key)) out.keys.resize(s.key + 1);
    engine::KeySegment seg;
    seg.offset = s.offset;
    seg.length = s.length;
    seg.flags = s.flags;
    seg.extendedType = s.extendedType;
    seg.nullValue = s.nullValue;
    // Points into the table held by the shared copy made above. The heap object stays put when the
    // layout is copied or moved, so the pointer holds as long as some layout keeps that copy.
    if (s.collation >= 0) seg.collating = out.collatings[s.collation]->table.data();
    engine::KeyDef& key = out.keys[s.key];
    key.segments.push_back(seg);
    key.length = static_cast<uint16_t>(key.length + seg.length);
  }
  return out;
}

bool KeyUsable(const engine::KeyDef& key) {
  bool usable = !key.segments.empty() && key.length <= engine::kMaxKeyLength;
  for (const engine::KeySegment& s : key.segments) usable = usable && engine::SegmentValid(s);
  return usable;
}

// reader_ is declared before layout_ and so is initialised first; layout_ must read from the
// member, since the parameter has been moved from by then.
GenuineFile::GenuineFile(std::unique_ptr<Reader> reader)
    : reader_(std::move(reader)), layout_(EngineLayoutOf(reader_->layout())) {
  for (const engine::KeyDef& key : layout_.keys) usable_.push_back(KeyUsable(key));
  orders_.resize(layout_.keys.size());
  record_.resize(layout_.recordLength);
}

// The key number is checked first because the later checks index by it. Passing the last check
// means key has room for the whole key value that Take and GetDirect write into it.
int16_t GenuineFile::CheckBuffers(uint16_t dataLength, const std::string& key,
                                  int16_t keyNumber) const {
  if (keyNumber < 0 || static_cast<size_t>(keyNumber) >= layout_.keys.size() || !usable_[keyNumber])
    return status::kInvalidKeyNumber;
  if (dataLength < layout_.recordLength) return status::kDataBufferTooShort;
  if (key.size() < layout_.keys[keyNumber].length) return status::kKeyBufferTooShort;
  return status::kOk;
}

int16_t GenuineFile::BuildOrder(int16_t path) {
  auto order = std::make_unique<KeyOrder>();
  if (const int16_t status = order->Build(*reader_, layout_.keys[path])) return status;
  // Stored only after a successful build; after a failure the slot stays null and the next get on
  // this path tries again.
  orders_[path] = std::move(order);
  return status::kOk;
}

int16_t GenuineFile::Take(int16_t path, size_t index, char* data, uint16_t& dataLength,
                          std::string& key) {
  const KeyOrder& order = *orders_[path];
  size_t length = 0;
  const uint32_t address = order.address(index);
  // A walk goes on the way it came (forward unless it just stepped back):
  // on entering a batch of entries, the slots of the batch after it are
  // touched, so that they are in the cache when the walk gets there
  // (hvbench's GenuineOpenAndWalkKey0 times the walk).
  constexpr size_t kBatch = 64;
  // Worked out before path_ and index_ are overwritten below, as it compares with the entry of the
  // previous get.
  const bool back = onPath_ && path_ == path && index < index_;
  // With 200 entries, entering index 64 touches 128 to 191, and entering 128 touches the last
  // eight, 192 to 199.
  if (!back && index % kBatch == 0 && index + kBatch < order.size())
    reader_->Touch(order.addresses() + index + kBatch,
                   std::min(kBatch, order.size() - index - kBatch));
  // Going back, index 127 is the first of its batch to be reached and touches 0 to 63; index 63
  // has no batch before it.
  if (back && index % kBatch == kBatch - 1 && index + 1 > kBatch) {
    const size_t end = index + 1 - kBatch, begin = end > kBatch ? end - kBatch : 0;
    reader_->Touch(order.addresses() + begin, end - begin);
  }
  // A failed read returns before the position fields change, so the current record stays what it
  // was.
  if (int16_t st = reader_->Read(address, reinterpret_cast<uint8_t*>(data), dataLength, length))
    return st == status::kBadRecordAddress ? status::kIoError
                                           : st;  // the order names live records only
  engine::CopyKeyValue(layout_.keys[path], data, key.data());
  dataLength = static_cast<uint16_t>(length);
  path_ = path;
  index_ = index;
  onPath_ = true;
  current_ = address;
  return status::kOk;
}

// Finds the entry by key value and address together, because duplicates share the value. A record
// that yields no key on this path, such as one with a null key, has no entry here.
int16_t GenuineFile::PlaceOn(int16_t path, size_t& index) {
  if (const int16_t status = EnsureOrder(path)) return status;
  const KeyOrder* order = orders_[path].get();
  size_t length = 0;
  const int16_t status =
      reader_->Read(current_, reinterpret_cast<uint8_t*>(record_.data()), record_.size(), length);
  if (status != status::kOk)
    return status == status::kBadRecordAddress ? status::kNoCurrentRecord : status;
  if (!engine::EncodeRecordKey(layout_.keys[path], record_.data(), seek_))
    return status::kNoCurrentRecord;
  index = order->Find(seek_, current_);
  return index < order->size() ? status::kOk : status::kNoCurrentRecord;
}

int16_t GenuineFile::Get(engine::GetOp op, char* data, uint16_t& dataLength, std::string& key,
                         int16_t keyNumber) {
  using engine::GetOp;
  if (int16_t st = CheckBuffers(dataLength, key, keyNumber)) return st;
  if (const int16_t status = EnsureOrder(keyNumber)) return status;
  const KeyOrder* order = orders_[keyNumber].get();
  const size_t n = order->size();
  size_t at = n;  // the entry to take; n: none
  switch (op) {
    case GetOp::kNext:
    case GetOp::kPrevious: {
      // Next and previous need a current record. On the path it was reached by, index_ serves
      // directly; on another path PlaceOn looks the entry up.
      if (current_ == 0) return status::kNoCurrentRecord;
      size_t here = index_;
      if (path_ != keyNumber) {
        if (const int16_t status = PlaceOn(keyNumber, here)) return status;
      } else if (!onPath_) {
        return status::kNoCurrentRecord;
      }
      // Stepping off either end gives n and so end of file below, without moving the position: a
      // previous after a failed next returns the entry before the last.
      if (op == GetOp::kNext)
        at = here + 1 < n ? here + 1 : n;
      else
        at = here > 0 ? here - 1 : n;
      break;
    }
    case GetOp::kFirst:
      at = 0;
      break;
    case GetOp::kLast:
      at = n > 0 ? n - 1 : n;
      break;
    case GetOp::kEqual:
    case GetOp::kGreaterOrEqual:
      engine::EncodeKeyValue(layout_.keys[keyNumber], key.data(), seek_);
      at = order->LowerBound(seek_);
      // LowerBound stops at the first entry not below the value, which may be a larger key, so
      // equality is tested separately.
      if (op == GetOp::kEqual &&
          (at == n || std::memcmp(order->key(at), seek_.data(), seek_.size()) != 0))
        return status::kKeyNotFound;
      break;
    case GetOp::kGreater:
      engine::EncodeKeyValue(layout_.keys[keyNumber], key.data(), seek_);
      at = order->UpperBound(seek_);
      break;
    case GetOp::kLess:
    case GetOp::kLessOrEqual: {
      engine::EncodeKeyValue(layout_.keys[keyNumber], key.data(), seek_);
      // For keys 1, 2, 3, 4 and the value 3, less takes bound 2 and entry 1 (key 2); less-or-equal
      // takes bound 3 and entry 2 (key 3). Bound 0 means nothing lies below.
      const size_t bound = op == GetOp::kLess ? order->LowerBound(seek_) : order->UpperBound(seek_);
      at = bound > 0 ? bound - 1 : n;
      break;
    }
    default:
      return status::kInvalidOperation;
  }
  if (at >= n) return status::kEndOfFile;
  return Take(keyNumber, at, data, dataLength, key);
}

int16_t GenuineFile::GetPosition(char* data, uint16_t& dataLength) {
  if (current_ == 0) return status::kNoCurrentRecord;
  if (dataLength < 4) return status::kDataBufferTooShort;
  WriteLE32(data, current_);
  dataLength = 4;
  return status::kOk;
}

int16_t GenuineFile::GetDirect(char* data, uint16_t& dataLength, std::string& key,
                               int16_t keyNumber) {
  if (!layout_.keys.empty()) {
    if (int16_t st = CheckBuffers(dataLength, key, keyNumber)) return st;
  } else if (dataLength < layout_.recordLength) {
    return status::kDataBufferTooShort;
  }
  // The address arrives in the buffer that the record will overwrite, so it is taken out first.
  const uint32_t address = ReadLE32(data);
  const KeyOrder* order = nullptr;
  if (!layout_.keys.empty()) {
    if (const int16_t status = EnsureOrder(keyNumber)) return status;
    order = orders_[keyNumber].get();
  }
  int16_t status = status::kOk;
  size_t length = 0;
  if (address == 0 || address > 0x7FFFFFFF) return status::kBadRecordAddress;
  if ((status = reader_->Read(address, reinterpret_cast<uint8_t*>(data), dataLength, length)) != 0)
    return status;
  dataLength = static_cast<uint16_t>(length);
  current_ = address;
  path_ = keyNumber;
  // Stays false when the record has no entry on this path: next and previous on it then give 8,
  // while another path can still be entered through PlaceOn.
  onPath_ = false;
  if (order != nullptr) {
    const engine::KeyDef& def = layout_.keys[keyNumber];
    if (engine::EncodeRecordKey(def, data, seek_)) {
      index_ = order->Find(seek_, address);
      onPath_ = index_ < order->size();
    }
    engine::CopyKeyValue(def, data, key.data());
  }
  return status::kOk;
}

int16_t GenuineFile::Insert(const char*, uint16_t, std::string&, int16_t) {
  return status::kAccessDenied;
}

int16_t GenuineFile::Stat(char* data, uint16_t& dataLength, std::string&) {
  std::vector<uint32_t> unique(layout_.keys.size(), 0);
  // Zero marks a key not yet filled in, so the first nonzero count among a key's segments is the
  // one reported.
  for (const KeySegment& s : reader_->layout().segments)
    if (unique[s.key] == 0) unique[s.key] = s.distinctValues;
  return engine::WriteStat(layout_, reader_->layout().recordCount, unique, 0, data, dataLength);
}

int16_t GenuineFile::Close() {
  reader_->Close();
  return status::kOk;
}

engine::OpenedFile OpenGenuineFile(const std::string& hostPath, bool) {
  auto reader = std::make_unique<Reader>();
  if (const int16_t status = reader->Open(hostPath))
    return {nullptr, Status::Record(status).InFile(hostPath)};
  return {std::make_unique<GenuineFile>(std::move(reader)), {}};
}

engine::EngineOptions WithGenuineFiles(engine::EngineOptions options) {
  options.opener = OpenGenuineFile;
  return options;
}

int16_t DescribeGenuineFile(const std::string& path, std::string& text) {
  Reader reader;
  const int16_t status = reader.Open(path);
  if (status != status::kOk) {
    text = reader.message();
    return status;
  }
  const Layout& l = reader.layout();
  text = l.format == Format::kPre6 ? "genuine 5.x file"
         : l.version == 0x0610     ? "genuine 6.1 file"
                                   : "genuine 6.0 file";
  text += l.variable ? ", variable-length records" : "";
  text += ", read-only";
  for (const std::string& w : l.warnings) text += "; " + w;
  return status::kOk;
}

}  // namespace hv::genuine
