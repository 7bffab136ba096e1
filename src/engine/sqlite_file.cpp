#include "engine/sqlite_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/key_codec.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"

namespace hv::engine {
namespace {

// Read-ahead limits: records and bytes per run.
constexpr size_t kMaxBatch = 1024;
constexpr size_t kReadAheadBytes = size_t{256} * 1024;
// Runs read in the background, and how many runs of kMaxBatch a walk makes
// before it reads them so.
constexpr size_t kMaxBackgroundBatch = 4096;
constexpr size_t kBackgroundBytes = size_t{1024} * 1024;
constexpr size_t kLongRunsBeforeBackground = 2;
// Runs of a walk read side by side, a chunk of the file about one run; at
// most this many chunks and threads.
constexpr size_t kParallelBytes = size_t{512} * 1024;
constexpr int64_t kMostChunks = 4096;
constexpr int kMostReadThreads = 16;
constexpr int64_t kAfterAll = std::numeric_limits<int64_t>::max();
// Above every key: keys are at most 255 bytes.
constexpr size_t kHighKeyLength = 256;

// The records after (forward) or before (?1, ?2) on a path, in two parts so
// that each is a plain range of the path's primary key and SQLite checks no
// condition per row: those of key ?1 beyond address ?2 (sameKey), then those
// of the keys beyond ?1.
std::string CursorSql(int16_t path, bool forward, bool sameKey) {
  const std::string cmp = forward ? " > " : " < ";
  const std::string order = forward ? "" : " DESC";
  std::string t = std::to_string(path);
  t.insert(t.begin(), 'k');
  const std::string range =
      sameKey ? t + ".key = ?1 AND " + t + ".id" + cmp + "?2" : t + ".key" + cmp + "?1";
  const std::string sort = " ORDER BY " + t + ".key" + order + ", " + t + ".id" + order;
  if (path == 0) {
    // Records that key 0 leaves out have an empty key, below every real one.
    return "SELECT key, id, data FROM k0 WHERE " + range + (forward ? "" : " AND k0.key > x''") +
           sort;
  }
  return "SELECT " + t + ".key, " + t + ".id, k0.data FROM " + t + " JOIN k0 ON k0.key = " + t +
         ".k0 AND k0.id = " + t + ".id WHERE " + range + sort;
}

}  // namespace

SqliteFile::SqliteFile(std::shared_ptr<Store> store, bool readOnly, int readThreads)
    : store_(std::move(store)),
      readOnly_(readOnly),
      recordLength_(store_->layout().recordLength),
      maxBatch_(std::clamp<size_t>(kReadAheadBytes / recordLength_, 1, kMaxBatch)),
      variable_((store_->layout().fileFlags & fileflag::kVariableLength) != 0),
      cursors_(store_->layout().keys.size()),
      backgroundBatch_(
          std::clamp<size_t>(kBackgroundBytes / recordLength_, 1, kMaxBackgroundBatch)),
      readThreads_(std::clamp(readThreads, 0, kMostReadThreads)) {
  store_->AddHolder(this);
  currentKey_.reserve(kHighKeyLength);
  seekKey_.reserve(kHighKeyLength);
  record_.reserve(recordLength_);
  size_t longestKey = 0;
  for (const KeyDef& k : store_->layout().keys) longestKey = std::max<size_t>(longestKey, k.length);
  ahead_.keys.reserve(maxBatch_ * longestKey);
  ahead_.data.reserve(maxBatch_ * recordLength_);
  ahead_.ids.reserve(maxBatch_);
  ahead_.ends.reserve(maxBatch_);
}

SqliteFile::~SqliteFile() {
  DropReadAhead();
  store_->RemoveHolder(this);
}

void SqliteFile::DropReadAhead() {
  FinishReads();
  nextRun_ = NextRun::kNone;
  parallel_.reset();
}

void SqliteFile::FinishReads() {
  if (nextRun_ != NextRun::kReading) return;
  background_->Wait();
  nextRun_ = NextRun::kRead;
}

void SqliteFile::ResetCursors() {
  DropReadAhead();
  for (PathCursors& c : cursors_) {
    for (Statement& s : c.parts)
      if (s.Ready()) s.Reset();
  }
  if (byId_.Ready()) byId_.Reset();
}

int16_t SqliteFile::CheckBuffers(uint16_t dataLength, const std::string& key,
                                 int16_t keyNumber) const {
  const auto& keys = store_->layout().keys;
  if (keyNumber < 0 || static_cast<size_t>(keyNumber) >= keys.size())
    return status::kInvalidKeyNumber;
  if (dataLength < recordLength_) return status::kDataBufferTooShort;
  if (key.size() < keys[keyNumber].length) return status::kKeyBufferTooShort;
  return status::kOk;
}

Statement& SqliteFile::CursorFor(int16_t path, Direction direction, bool sameKey, int& rc) {
  const bool forward = direction == Direction::kForward;
  Statement& s = cursors_[path].parts[(forward ? 0 : 2) + (sameKey ? 0 : 1)];
  rc = s.Ready() ? SQLITE_OK : s.Prepare(store_->db(), CursorSql(path, forward, sameKey));
  return s;
}

int16_t SqliteFile::Get(GetOp op, char* data, uint16_t& dataLength, std::string& key,
                        int16_t keyNumber) {
  if (int16_t s = CheckBuffers(dataLength, key, keyNumber)) return s;
  capacity_ = dataLength;
  const KeyDef& def = store_->layout().keys[keyNumber];
  int16_t status = status::kOk;
  switch (op) {
    case GetOp::kNext:
    case GetOp::kPrevious:
      if (currentId_ == 0) return status::kNoCurrentRecord;
      if (path_ != keyNumber && (status = MoveToPath(keyNumber)) != 0) return status;
      if (!onPath_) return status::kNoCurrentRecord;
      status = Step(keyNumber, op == GetOp::kNext ? Direction::kForward : Direction::kBackward,
                    data, key);
      break;
    case GetOp::kFirst:
      parallelTried_ = false;  // a walk that starts anew may read side by side again
      seekKey_.clear();
      status = FillNow(keyNumber, Direction::kForward, kAfterAll, 1, false);
      break;
    case GetOp::kLast:
      seekKey_.assign(kHighKeyLength, '\xFF');
      status = FillNow(keyNumber, Direction::kBackward, kAfterAll, 1, false);
      break;
    case GetOp::kEqual:
    case GetOp::kGreaterOrEqual:
    case GetOp::kGreater:
    case GetOp::kLessOrEqual:
    case GetOp::kLess: {
      parallelTried_ = false;
      EncodeKeyValue(def, key.data(), seekKey_);
      const bool forward =
          op == GetOp::kEqual || op == GetOp::kGreaterOrEqual || op == GetOp::kGreater;
      // Addresses start at 1: (key, 0) lies before every record of that key,
      // (key, kAfterAll) after them.
      const bool afterEqual = op == GetOp::kGreater || op == GetOp::kLessOrEqual;
      status = FillNow(keyNumber, forward ? Direction::kForward : Direction::kBackward,
                       afterEqual ? kAfterAll : 0, 1, op == GetOp::kEqual);
      break;
    }
    default:
      return status::kInvalidOperation;
  }
  if (status != status::kOk) return status;
  if (op != GetOp::kNext && op != GetOp::kPrevious) TakeNext(data, key);
  dataLength = returned_;
  return status::kOk;
}

int16_t SqliteFile::Step(int16_t path, Direction direction, char* data, std::string& key) {
  ReadAhead& a = ahead_;
  const bool same = a.path == path && a.direction == direction &&
                    a.generation == store_->generation() && a.count > 0;
  if (!same || a.next == a.count) {
    const TakenRun run = same ? TakeNextRun() : TakenRun{};
    if (run.taken) {
      if (run.status != status::kOk) return run.status;
    } else {
      // Runs grow while a walk goes on in one direction, so a lone next after
      // a seek reads little.
      const size_t batch =
          same ? std::min(a.batch * 4, maxBatch_) : std::min<size_t>(16, maxBatch_);
      longRuns_ = same && batch == maxBatch_ ? longRuns_ + 1 : 0;
      if (!same) parallelTried_ = false;
      seekKey_ = currentKey_;
      if (const int16_t status = FillNow(path, direction, currentId_, batch, false)) return status;
    }
    ReadNextRunAhead();
  }
  TakeNext(data, key);
  return status::kOk;
}

int16_t SqliteFile::FillNow(int16_t path, Direction direction, int64_t id, size_t batch,
                            bool mustEqual) {
  store_->FinishReads();
  DropReadAhead();
  return Fill(ahead_, seekKey_, path, direction, id, batch, kReadAheadBytes, mustEqual);
}

void SqliteFile::ReadNextRunAhead() {
  const ReadAhead& a = ahead_;
  const bool longWalk = a.batch == backgroundBatch_ || longRuns_ >= kLongRunsBeforeBackground;
  if (!longWalk || !a.more || a.count == 0 || readThreads_ == 0 || !store_->readsWithoutLocks() ||
      parallel_)
    return;
  if (readThreads_ >= 2 && !parallelTried_ && a.path == 0 && a.direction == Direction::kForward) {
    parallelTried_ = true;
    if (StartParallelWalk()) return;
  }
  // One read at a time on the connection: another open's comes first.
  store_->FinishReads();
  if (!background_) background_ = std::make_unique<BackgroundRead>([this] { ReadNextRun(); });
  const size_t keyLength = store_->layout().keys[a.path].length;
  nextSeek_.assign(a.keys, (a.count - 1) * keyLength, keyLength);
  nextId_ = a.ids.back();
  next_.path = a.path;
  next_.direction = a.direction;
  nextRun_ = NextRun::kReading;
  if (!background_->Start()) nextRun_ = NextRun::kNone;
}

void SqliteFile::ReadNextRun() {
  const int16_t path = next_.path;
  const Direction direction = next_.direction;
  try {
    nextFailure_ = nullptr;
    nextStatus_ =
        Fill(next_, nextSeek_, path, direction, nextId_, backgroundBatch_, kBackgroundBytes, false);
  } catch (...) {
    nextFailure_ = std::current_exception();
  }
}

bool SqliteFile::StartParallelWalk() {
  store_->FinishReads();
  if (!store_->FileHoldsSnapshot()) return false;
  const ReadAhead& a = ahead_;
  const size_t keyLength = store_->layout().keys[0].length;
  const size_t runRecords =
      std::clamp<size_t>(kParallelBytes / recordLength_, 1, kMaxBackgroundBatch);
  // The chunks: about one a run's worth of records, cut at keys the readers
  // look up by address.
  int64_t lastId = 0;
  if (QueryInt(store_->db(), "SELECT coalesce(max(id), 0) FROM k0", lastId) != SQLITE_OK)
    return false;
  ParallelWalk::Setup setup{.path = store_->path(),
                            .lastId = lastId,
                            .splits = static_cast<size_t>(std::min<int64_t>(
                                kMostChunks, lastId / static_cast<int64_t>(runRecords))),
                            .fromKey = a.keys.substr((a.count - 1) * keyLength, keyLength),
                            .fromId = a.ids.back(),
                            .keyLength = keyLength,
                            .recordLength = recordLength_,
                            .variable = variable_,
                            .runRecords = runRecords,
                            .runBytes = kParallelBytes,
                            .readers = readThreads_,
                            .unchanged = {}};
  if (store_->guarded())
    setup.unchanged = [store = store_.get()] { return store->CheckUnchanged(); };
  parallelTaken_ = false;
  parallel_ = ParallelWalk::Start(std::move(setup));
  return parallel_ != nullptr;
}

SqliteFile::TakenRun SqliteFile::TakeNextRun() {
  if (parallel_) return TakeParallelRun();
  if (nextRun_ == NextRun::kNone) return {};
  FinishReads();
  nextRun_ = NextRun::kNone;
  if (nextFailure_) std::rethrow_exception(std::exchange(nextFailure_, nullptr));
  // A write since the read (it would have emptied ahead_ too) makes it stale.
  if (nextStatus_ == status::kOk && next_.generation != store_->generation()) return {};
  std::swap(ahead_, next_);
  return {true, nextStatus_};
}

SqliteFile::TakenRun SqliteFile::TakeParallelRun() {
  const int16_t path = ahead_.path;
  const size_t keyLength = store_->layout().keys[path].length;
  for (;;) {
    if (!parallelTaken_ && !parallel_->NextReady()) {
      // The readers are still starting: the walk reads its next run itself
      // meanwhile, as it would without them. Its end or a failure ends
      // theirs too.
      store_->FinishReads();
      seekKey_ = currentKey_;
      const int16_t status = Fill(ahead_, seekKey_, path, Direction::kForward, currentId_,
                                  maxBatch_, kReadAheadBytes, false);
      if (status != status::kOk || !ahead_.more) parallel_.reset();
      return {true, status};
    }
    if (parallel_->Next(ahead_) != status::kOk) {
      // The end, or a read that failed: the walk goes on by itself from its
      // last record, and finds the end or the failure as a plain walk does.
      parallel_.reset();
      return {};
    }
    ahead_.path = path;
    ahead_.direction = Direction::kForward;
    ahead_.generation = store_->generation();
    ahead_.batch = backgroundBatch_;
    ahead_.next = 0;
    ahead_.more = true;
    if (const int16_t status = store_->CheckUnchanged()) {
      ahead_.Clear();
      return {true, status};
    }
    if (parallelTaken_) return {true, status::kOk};
    // The readers began after the record the walk was at then: what the
    // walk has read itself since is left out.
    if (ahead_.SkipThrough(currentKey_, currentId_, keyLength)) {
      parallelTaken_ = true;
      return {true, status::kOk};
    }
  }
}

int16_t SqliteFile::Fill(ReadAhead& a, const std::string& seek, int16_t path, Direction direction,
                         int64_t id, size_t batch, size_t bytes, bool mustEqual) {
  a.Clear();
  size_t n = 0;
  int rc = SQLITE_DONE;
  int16_t status = ReadRows(a, seek, path, direction, true, id, batch, bytes, n, rc);
  // An equal seek wants the key's own records only; a run goes on with the
  // keys beyond once those of the current key are all read.
  if (status == status::kOk && !mustEqual && rc == SQLITE_DONE && n < batch &&
      a.data.size() < bytes) {
    status = ReadRows(a, seek, path, direction, false, id, batch, bytes, n, rc);
  }
  // Reads of a file open as immutable are sound only while its bytes stay as
  // they were at the open.
  if (const int16_t changed = store_->CheckUnchanged()) status = changed;
  if (status == status::kOk && n == 0) {
    const bool ended = rc == SQLITE_DONE || rc == SQLITE_ROW;
    status = ended ? (mustEqual ? status::kKeyNotFound : status::kEndOfFile) : StatusOf(rc);
  }
  if (status != status::kOk) return status;
  a.path = path;
  a.direction = direction;
  a.generation = store_->generation();
  a.count = n;
  a.batch = batch;
  a.more = rc == SQLITE_ROW;
  return status::kOk;
}

int16_t SqliteFile::ReadRows(ReadAhead& a, const std::string& seek, int16_t path,
                             Direction direction, bool sameKey, int64_t id, size_t batch,
                             size_t bytes, size_t& n, int& rc) {
  Statement& s = CursorFor(path, direction, sameKey, rc);
  if (rc != SQLITE_OK) return StatusOf(rc);
  s.Reset();
  s.BindBlob(1, seek.data(), seek.size());
  if (sameKey) s.BindInt(2, id);
  const size_t keyLength = store_->layout().keys[path].length;
  // Variable-length records may be long: a run also ends at its bytes.
  while (n < batch && a.data.size() < bytes && (rc = s.Step()) == SQLITE_ROW) {
    size_t rowKeyLength = 0;
    size_t length = 0;
    const char* rowKey = s.Blob(0, rowKeyLength);
    const char* record = s.Blob(2, length);
    if (!a.AddRow(rowKey, rowKeyLength, record, length, s.Int(1), keyLength, recordLength_,
                  variable_)) {
      // A damaged row ends the run after the rows before it, as a step that
      // fails does: the get after them reads from there and fails (2), so
      // the walk stops right before it wherever its runs begin.
      rc = SQLITE_CORRUPT;
      break;
    }
    ++n;
  }
  // The statement is reset at once: no read lock stays behind.
  s.Reset();
  return status::kOk;
}

void SqliteFile::TakeNext(char* data, std::string& key) {
  ReadAhead& a = ahead_;
  const KeyDef& def = store_->layout().keys[a.path];
  const size_t i = a.next++;
  const size_t start = i == 0 ? 0 : a.ends[i - 1];
  returned_ = static_cast<uint16_t>(std::min<size_t>(a.ends[i] - start, capacity_));
  std::memcpy(data, a.data.data() + start, returned_);
  CopyKeyValue(def, data, key.data());
  currentKey_.assign(a.keys, i * def.length, def.length);
  currentId_ = a.ids[i];
  path_ = a.path;
  onPath_ = true;
}

bool SqliteFile::TakeNextAtHand(std::string& data, uint16_t dataLength, std::string& key,
                                int16_t keyNumber, RecordRunOut& run) {
  ReadAhead& a = ahead_;
  // What Get Next would serve from the run without reading: the walk goes
  // on forward on the path it is on, and the run is of that walk.
  if (CheckBuffers(dataLength, key, keyNumber) != status::kOk || data.size() < dataLength ||
      currentId_ == 0 || path_ != keyNumber || !onPath_ || a.path != keyNumber ||
      a.direction != Direction::kForward || a.generation != store_->generation() ||
      a.next >= a.count)
    return false;
  capacity_ = dataLength;
  // The address query is given min(4, dataLength) bytes.
  const auto positionOf = [&](size_t i) {
    return dataLength >= 4 ? static_cast<uint32_t>(a.ids[i]) : uint32_t{0};
  };
  bool complete = false;
  if (variable_ || data.size() != recordLength_) {
    while (!complete && a.next < a.count) {
      const size_t i = a.next;
      TakeNext(data.data(), key);
      complete = run.Add(data, key, positionOf(i));
    }
    return complete;
  }
  // Each record fills the data buffer exactly, so it is the whole buffer its
  // get leaves: the records go over in one piece, their keys one by one.
  const KeyDef& def = store_->layout().keys[keyNumber];
  const size_t first = a.next;
  size_t last = first;
  for (size_t i = first; !complete && i < a.count; ++i) {
    CopyKeyValue(def, a.data.data() + (i == 0 ? 0 : a.ends[i - 1]), key.data());
    run.keys += key;
    const uint32_t position = positionOf(i);
    run.positions.push_back(position);
    ++run.count;
    complete = run.count >= run.most || static_cast<int32_t>(position) == run.stopAfter;
    last = i;
  }
  const size_t from = first == 0 ? 0 : a.ends[first - 1];
  run.records.append(a.data, from, a.ends[last] - from);
  // The last one into the buffers and the walk, as its get leaves them.
  a.next = last;
  TakeNext(data.data(), key);
  return complete;
}

int16_t SqliteFile::ReadById(int64_t id, std::string& record) {
  store_->FinishReads();
  DropReadAhead();
  if (!byId_.Ready()) {
    const int rc = byId_.Prepare(store_->db(), "SELECT key, data FROM k0 WHERE id = ?1");
    if (rc != SQLITE_OK) return StatusOf(rc);
  }
  byId_.BindInt(1, id);
  const int rc = byId_.Step();
  int16_t status = status::kOk;
  if (rc == SQLITE_ROW) {
    size_t length = 0;
    const char* bytes = byId_.Blob(1, length);
    if (length == recordLength_ || (variable_ && length > recordLength_)) {
      record.assign(bytes, length);
    } else {
      status = status::kIoError;
    }
  } else {
    status = rc == SQLITE_DONE ? status::kBadRecordAddress : StatusOf(rc);
  }
  byId_.Reset();
  if (const int16_t changed = store_->CheckUnchanged()) status = changed;
  return status;
}

int16_t SqliteFile::MoveToPath(int16_t path) {
  const int16_t status = ReadById(currentId_, record_);
  if (status != status::kOk)
    return status == status::kBadRecordAddress ? status::kNoCurrentRecord : status;
  ahead_.path = -1;
  onPath_ = EncodeRecordKey(store_->layout().keys[path], record_.data(), currentKey_);
  path_ = path;
  return status::kOk;
}

int16_t SqliteFile::GetPosition(char* data, uint16_t& dataLength) {
  if (currentId_ == 0) return status::kNoCurrentRecord;
  if (dataLength < 4) return status::kDataBufferTooShort;
  WriteLE32(data, static_cast<uint32_t>(currentId_));
  dataLength = 4;
  return status::kOk;
}

int16_t SqliteFile::GetDirect(char* data, uint16_t& dataLength, std::string& key,
                              int16_t keyNumber) {
  const auto& keys = store_->layout().keys;
  if (!keys.empty()) {
    if (int16_t s = CheckBuffers(dataLength, key, keyNumber)) return s;
  } else if (dataLength < recordLength_) {
    return status::kDataBufferTooShort;
  }
  const auto id = static_cast<int32_t>(ReadLE32(data));
  if (id <= 0) return status::kBadRecordAddress;
  if (int16_t s = ReadById(id, record_)) return s;
  ahead_.path = -1;
  parallelTried_ = false;
  const auto returned = static_cast<uint16_t>(std::min<size_t>(record_.size(), dataLength));
  std::memcpy(data, record_.data(), returned);
  dataLength = returned;
  onPath_ = false;
  if (!keys.empty()) {
    const KeyDef& def = keys[keyNumber];
    onPath_ = EncodeRecordKey(def, record_.data(), currentKey_);
    CopyKeyValue(def, record_.data(), key.data());
  }
  currentId_ = id;
  path_ = keyNumber;
  return status::kOk;
}

int16_t SqliteFile::Insert(const char* data, uint16_t dataLength, std::string& key,
                           int16_t keyNumber) {
  if (readOnly_) return status::kAccessDenied;
  const auto& keys = store_->layout().keys;
  if (!keys.empty()) {
    if (keyNumber < 0 || static_cast<size_t>(keyNumber) >= keys.size())
      return status::kInvalidKeyNumber;
    if (key.size() < keys[keyNumber].length) return status::kKeyBufferTooShort;
  }
  if (variable_ ? dataLength < recordLength_ : dataLength != recordLength_)
    return status::kDataBufferTooShort;
  int64_t id = 0;
  if (int16_t s = store_->Insert(data, dataLength, id)) return s;
  onPath_ = false;
  if (!keys.empty()) {
    const KeyDef& def = keys[keyNumber];
    onPath_ = EncodeRecordKey(def, data, currentKey_);
    CopyKeyValue(def, data, key.data());
  }
  currentId_ = id;
  path_ = keyNumber;
  return status::kOk;
}

int16_t SqliteFile::Stat(char* data, uint16_t& dataLength, std::string& key) {
  (void)key;
  return store_->Stat(data, dataLength);
}

int16_t SqliteFile::Close() { return status::kOk; }

}  // namespace hv::engine
