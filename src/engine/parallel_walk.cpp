/*
 * Reads table k0 in key and id order on several threads and hands the rows out in that same order.
 * The readers first sample split keys together, which cut the key range into chunks; reader r then
 * takes chunks r, r + readers and so on, each over its own connection. Rows travel in reusable
 * runs: a reader takes a free run, fills it and publishes it to its own queue, and Next visits the
 * queues in chunk order and gives the runs back. One mutex guards the queues, the splits and the
 * end states, and a stop flag makes readers leave early.
 */
#include "engine/parallel_walk.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/sqlite_util.h"
#include "platform/record_codes.h"

namespace hv::engine {
namespace {

// One run can be filled while the other waits to be consumed. The fixed number also bounds memory:
// a reader with both runs queued waits in TakeFree.
constexpr size_t kRunsPerReader = 2;

// The rows of key 0 in one stretch: those of key ?1 after address ?2, or
// those from key ?1 (after it, with `after`) up to key ?2 (without `bound`:
// to the end). Each is a plain range of the table's primary key.
const char* ChunkSql(bool sameKey, bool after, bool bound) {
  // Here ?2 is an id; in the bounded queries below it is the upper key.
  if (sameKey) return "SELECT key, id, data FROM k0 WHERE key = ?1 AND id > ?2 ORDER BY key, id";
  if (after)
    return bound ? "SELECT key, id, data FROM k0 WHERE key > ?1 AND key < ?2 ORDER BY key, id"
                 : "SELECT key, id, data FROM k0 WHERE key > ?1 ORDER BY key, id";
  return bound ? "SELECT key, id, data FROM k0 WHERE key >= ?1 AND key < ?2 ORDER BY key, id"
               : "SELECT key, id, data FROM k0 WHERE key >= ?1 ORDER BY key, id";
}

}  // namespace

// Returns null when the walk cannot be split or too few threads start; no reader has been
// scheduled by then.
std::unique_ptr<ParallelWalk> ParallelWalk::Start(Setup setup) {
  if (setup.splits < 2 || setup.lastId < 1 || setup.readers < 2) return nullptr;
  std::unique_ptr<ParallelWalk> walk(new ParallelWalk(std::move(setup)));
  // Each reader opens its connection and looks up its splits on its own
  // thread, so that all of them start at once; each waits for the others'
  // splits, so every reader needs a thread.
  const size_t readers = walk->readers_.size();
  auto pool = std::make_unique<platform::ThreadPool>(readers);
  if (pool->threads() < readers) return nullptr;
  walk->pool_ = std::move(pool);
  for (size_t r = 0; r < readers; ++r) {
    walk->pool_->Schedule([w = walk.get(), r] {
      try {
        w->Read(r);
      } catch (...) {
        // An exception must still wake Next and the other readers, which could otherwise wait
        // forever for this one.
        w->Break();
      }
    });
  }
  return walk;
}

// There are never more readers than possible chunks: 8 readers with 3 splits become 4. splitting_
// counts the readers that still owe their splits, and readers_ takes its size from it, so it has
// to be initialised first.
ParallelWalk::ParallelWalk(Setup setup)
    : setup_(std::move(setup)),
      splitting_(std::min(static_cast<size_t>(setup_.readers), setup_.splits + 1)),
      readers_(splitting_) {
  for (Reader& reader : readers_) {
    reader.walk = this;
    for (size_t i = 0; i < kRunsPerReader; ++i) {
      reader.runs.push_back(std::make_unique<RecordRun>());
      reader.free.push_back(reader.runs.back().get());
    }
  }
}

int ParallelWalk::Open(size_t r) {
  Reader& reader = readers_[r];
  const int rc =
      OpenConnection(ImmutableUri(setup_.path),
                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, &reader.db);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(reader.db, 1);
  TrustNothingInFile(reader.db);
  // A reader visits each page of its chunks once: a small cache is kept
  // warm instead of growing (and faulting in) memory of its own.
  sqlite3_exec(reader.db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
  // A nonzero return from the handler interrupts the running statement, so a stop does not have to
  // wait for a long query.
  sqlite3_progress_handler(reader.db, kProgressInstructions, &ParallelWalk::Progress, &reader);
  return SQLITE_OK;
}

// Samples keys at evenly spaced ids, shared out among the readers. With 3 splits and lastId 100
// the ids are 26, 51 and 76; of two readers, the first looks up 26 and 76. A failed lookup only
// means fewer splits and larger chunks, not lost rows.
void ParallelWalk::FindSplits(size_t r) {
  Reader& reader = readers_[r];
  Statement find;
  if (find.Prepare(reader.db, "SELECT key FROM k0 WHERE id >= ?1 ORDER BY id LIMIT 1") != SQLITE_OK)
    return;
  const auto count = static_cast<int64_t>(setup_.splits);
  for (auto i = static_cast<int64_t>(r) + 1; i <= count && !stopping_.load();
       i += static_cast<int64_t>(readers_.size())) {
    find.Reset();
    find.BindInt(1, 1 + i * setup_.lastId / (count + 1));
    if (find.Step() != SQLITE_ROW) continue;
    size_t length = 0;
    const char* key = find.Blob(0, length);
    // Only keys beyond fromKey may split, as chunk 0 starts there. string_view compares bytes as
    // unsigned, the same order SQLite uses for blobs.
    if (key != nullptr && length == setup_.keyLength &&
        std::string_view(key, length) > setup_.fromKey)
      reader.splits.emplace_back(key, length);
  }
  find.Reset();
}

// Each reader has to come here, even when its connection failed to open, because the last one to
// arrive builds the chunks. Returns false when the walk is stopping.
bool ParallelWalk::AwaitSplits(size_t r) {
  std::unique_lock<std::mutex> hold(lock_);
  std::vector<std::string>& share = readers_[r].splits;
  splits_.insert(splits_.end(), std::make_move_iterator(share.begin()),
                 std::make_move_iterator(share.end()));
  share = {};
  if (--splitting_ == 0) {
    std::sort(splits_.begin(), splits_.end());
    // A repeated split would make an empty chunk. Splits D, B, B leave B and D, so three chunks:
    // below B, from B to below D, and from D on.
    splits_.erase(std::unique(splits_.begin(), splits_.end()), splits_.end());
    chunks_ = splits_.size() + 1;
    split_ = true;
    splitDone_.notify_all();
    ready_.notify_all();
  }
  splitDone_.wait(hold, [this] { return split_ || stopping_.load(); });
  return !stopping_.load();
}

int ParallelWalk::Progress(void* context) {
  Reader& reader = *static_cast<Reader*>(context);
  const ParallelWalk& walk = *reader.walk;
  if (walk.stopping_.load()) return 1;
  return TimeToLook(reader.looks) && walk.setup_.unchanged && walk.setup_.unchanged() != status::kOk
             ? 1
             : 0;
}

ParallelWalk::~ParallelWalk() {
  {
    // Setting the flag under the lock keeps a reader from missing the wake-up between testing its
    // condition and going to sleep.
    std::lock_guard<std::mutex> hold(lock_);
    stopping_.store(true);
  }
  splitDone_.notify_all();
  for (Reader& reader : readers_) reader.room.notify_all();
  pool_.reset();  // joins the readers
  for (Reader& reader : readers_) sqlite3_close_v2(reader.db);
}

void ParallelWalk::Break() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    broken_ = true;
    stopping_.store(true);
  }
  splitDone_.notify_all();
  ready_.notify_all();
  for (Reader& reader : readers_) reader.room.notify_all();
}

// Swaps the next filled run into the caller's, whose old buffers go back to the reader for reuse.
// An error status is returned once; later calls give end of file.
int16_t ParallelWalk::Next(RecordRun& run) {
  std::unique_lock<std::mutex> hold(lock_);
  ready_.wait(hold, [this] { return split_ || broken_; });
  for (;;) {
    if (failed_) return status::kEndOfFile;
    if (!split_) {  // a reader broke before the splits were in
      failed_ = true;
      return status::kIoError;
    }
    if (chunk_ == chunks_) return status::kEndOfFile;
    // With 4 readers, chunk 5 comes from reader 1. A reader publishes its chunks in order, so the
    // front of its queue belongs to the current chunk.
    Reader& reader = readers_[chunk_ % readers_.size()];
    ready_.wait(hold, [this, &reader] { return !reader.ready.empty() || broken_; });
    // Runs queued before a reader broke are still delivered; only an empty queue turns the break
    // into an error.
    if (reader.ready.empty()) {
      failed_ = true;
      return status::kIoError;
    }
    const Ready got = reader.ready.front();
    reader.ready.pop_front();
    if (got.status != status::kOk) {
      failed_ = true;
      return got.status;
    }
    if (got.chunkEnd) ++chunk_;
    // A chunk without rows still sends an empty run to mark its end; it is recycled here and the
    // loop goes on.
    const bool empty = got.run->count == 0;
    if (!empty) std::swap(run, *got.run);
    reader.free.push_back(got.run);
    reader.room.notify_one();
    if (!empty) return status::kOk;
  }
}

bool ParallelWalk::NextReady() {
  std::lock_guard<std::mutex> hold(lock_);
  return broken_ || (split_ && (failed_ || chunk_ == chunks_ ||
                                !readers_[chunk_ % readers_.size()].ready.empty()));
}

RecordRun* ParallelWalk::TakeFree(size_t r) {
  Reader& reader = readers_[r];
  std::unique_lock<std::mutex> hold(lock_);
  reader.room.wait(hold, [&] { return stopping_.load() || !reader.free.empty(); });
  if (stopping_.load()) return nullptr;
  RecordRun* run = reader.free.back();
  reader.free.pop_back();
  // Once off the free list the run belongs to this reader alone, so clearing and reserving need no
  // lock.
  hold.unlock();
  run->Clear();
  run->keys.reserve(setup_.runRecords * setup_.keyLength);
  run->data.reserve(setup_.runBytes + setup_.recordLength);
  run->ends.reserve(setup_.runRecords);
  run->ids.reserve(setup_.runRecords);
  return run;
}

// Hands the run over to Next; the reader must not touch it afterwards.
void ParallelWalk::Publish(size_t r, RecordRun* run, int16_t status, bool chunkEnd) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    readers_[r].ready.push_back(Ready{run, status, chunkEnd});
  }
  ready_.notify_one();
}

// Replaces run whenever it fills up. On true the last run is still unpublished and the caller's to
// continue; on false it is already published or null and must not be used.
bool ParallelWalk::ReadRows(size_t r, sqlite3_stmt* statement, RecordRun*& run) {
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto keyLength = static_cast<size_t>(sqlite3_column_bytes(statement, 0));
    const auto* key = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    const auto length = static_cast<size_t>(sqlite3_column_bytes(statement, 2));
    const auto* record = static_cast<const char*>(sqlite3_column_blob(statement, 2));
    // The count test lets a record longer than runBytes into an empty run. With runBytes 1000, a
    // run holding 900 bytes is published before a 200-byte record is added. The column pointers
    // stay valid meanwhile, as the statement is not stepped.
    if (run->count == setup_.runRecords ||
        (run->count > 0 && run->data.size() + length > setup_.runBytes)) {
      Publish(r, run, status::kOk, false);
      if ((run = TakeFree(r)) == nullptr) return false;
    }
    if (!run->AddRow(key, keyLength, record, length, sqlite3_column_int64(statement, 1),
                     setup_.keyLength, setup_.recordLength, setup_.variable)) {
      Publish(r, run, status::kIoError, false);
      return false;
    }
  }
  if (rc == SQLITE_DONE) return true;
  Publish(r, run, StatusOf(rc), false);
  return false;
}

void ParallelWalk::Read(size_t r) {
  const int opened = Open(r);
  if (opened == SQLITE_OK) FindSplits(r);
  if (!AwaitSplits(r)) return;
  if (opened != SQLITE_OK) {
    // A failed reader reports its error only if a chunk falls to it; otherwise the walk can do
    // without it.
    if (r >= chunks_) return;
    RecordRun* run = TakeFree(r);
    if (run != nullptr) Publish(r, run, StatusOf(opened), false);
    return;
  }
  const size_t step = readers_.size();
  // Prepared once a reader: [sameKey], [after][bound] for the rest.
  Statement sameKey, beyond[2][2];
  // chunks_ and splits_ no longer change once AwaitSplits has returned true, so they are read
  // without the lock.
  for (size_t chunk = r; chunk < chunks_; chunk += step) {
    RecordRun* run = TakeFree(r);
    if (run == nullptr) return;
    if (setup_.unchanged) {
      if (const int16_t changed = setup_.unchanged()) return Publish(r, run, changed, false);
    }
    // Chunk c runs from splits_[c - 1] up to, but not including, splits_[c]; the last chunk has no
    // upper end.
    const bool bound = chunk + 1 < chunks_;
    const std::string* high = bound ? &splits_[chunk] : nullptr;
    // Chunk 0 starts after the walk's current record: first the rest of its
    // key's records, then the keys beyond it.
    if (chunk == 0 && !ReadPart(r, sameKey, true, false, setup_.fromKey, nullptr, run)) return;
    const std::string& low = chunk == 0 ? setup_.fromKey : splits_[chunk - 1];
    if (!ReadPart(r, beyond[chunk == 0][bound], false, chunk == 0, low, high, run)) return;
    Publish(r, run, status::kOk, true);
  }
}

bool ParallelWalk::ReadPart(size_t r, Statement& statement, bool sameKey, bool after,
                            const std::string& low, const std::string* high, RecordRun*& run) {
  // Prepared at first use and kept, so one statement must always be passed with the same sameKey,
  // after and presence of high.
  if (!statement.Ready()) {
    const int rc = statement.Prepare(readers_[r].db, ChunkSql(sameKey, after, high != nullptr));
    if (rc != SQLITE_OK) {
      Publish(r, run, StatusOf(rc), false);
      return false;
    }
  }
  // SQLite refuses new bindings on a statement that is still being stepped.
  statement.Reset();
  statement.BindBlob(1, low.data(), low.size());
  if (sameKey) statement.BindInt(2, setup_.fromId);
  if (high != nullptr) statement.BindBlob(2, high->data(), high->size());
  const bool read = ReadRows(r, statement.get(), run);
  statement.Reset();
  return read;
}

}  // namespace hv::engine
