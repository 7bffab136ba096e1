#include "engine/sqlite_store.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <limits>

#include "engine/key_codec.h"
#include "platform/file_system.h"
#include "platform/record_codes.h"

namespace hv::engine {
namespace {

// Runs a prepared statement that returns no rows and resets it.
int Run(Statement& s) {
  const int rc = s.Step();
  s.Reset();
  return rc;
}

// The size of a write-ahead log's index once a connection has used it.
constexpr uint64_t kSmallestIndex = uint64_t{32} * 1024;

// Status of a failure while a file is being opened: damage means the file
// is not one of ours.
int16_t OpenStatusOf(int rc) {
  const int primary = rc & 0xFF;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
      primary == SQLITE_FORMAT || primary == SQLITE_SCHEMA) {
    return status::kNotDataFile;
  }
  return StatusOf(rc);
}

// The text of a single-row query, or the failing result code.
int QueryText(sqlite3* db, const char* sql, std::string& value) {
  Statement s;
  int rc = s.Prepare(db, sql);
  if (rc != SQLITE_OK) return rc;
  rc = s.Step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  const unsigned char* text = sqlite3_column_text(s.get(), 0);
  value.assign(text == nullptr ? "" : reinterpret_cast<const char*>(text));
  return SQLITE_OK;
}

// Whether the database file's header marks it as in write-ahead-log mode
// (its read and write versions are 2).
bool InLogMode(const std::string& path) {
  unsigned char header[20] = {};
  return ReadFileStart(path, header, sizeof header) && header[18] == 2 && header[19] == 2;
}

// Copies n bytes (whole words) of memory that other programs change
// meanwhile, word after word, none read before the one before it.
void CopyShared(void* to, const volatile void* from, size_t n) {
  auto* words = static_cast<uint32_t*>(const_cast<void*>(from));
  for (size_t i = 0; i < n / sizeof(uint32_t); ++i) {
    const uint32_t word = std::atomic_ref<uint32_t>(words[i]).load(std::memory_order_acquire);
    std::memcpy(static_cast<char*>(to) + i * sizeof word, &word, sizeof word);
  }
}

std::string KeyTable(size_t n) {
  std::string name = std::to_string(n);
  name.insert(name.begin(), 'k');
  return name;
}

}  // namespace

Store::~Store() {
  keyWrites_.clear();
  sqlite3_close_v2(db_);
}

Result<std::shared_ptr<Store>> Store::Open(const std::string& path, int busyTimeoutMs,
                                           TransactionJoin& transaction, LockWaits* waits) {
  const HostFileStatus file = StatusOfHostFile(path);
  const HostFileStatus log = StatusOfHostFile(path + "-wal");
  const bool readOnlyMedium = file.readOnlyMedium;
  const bool logLeft = log.size > 0;
  if (readOnlyMedium && !logLeft && InLogMode(path)) {
    // A file in write-ahead-log mode on a read-only medium, with no log left
    // beside it (every write that reached it ended): the file alone holds
    // everything and nobody can change it, so it is read as immutable. Read
    // otherwise, SQLite would need the log's index beside it, and would leave
    // an index and an empty log behind where the directory can be written.
    return Connect(path, Access::kImmutable, busyTimeoutMs, transaction, waits).Opened(path);
  }
  if ((!file.writable || !MayCreateBeside(path)) && !log.exists && InLogMode(path)) {
    // A file in write-ahead-log mode that this process may not write, or in
    // a directory where it may not make the log: SQLite would make the log
    // and its index beside it (or fail to, and refuse to read the file) and
    // could not remove them at the close, and left there (this process's,
    // read-only) they would keep the file's owner from writing. With no log
    // beside it no program has the file open, so it is read as immutable;
    // should another program change the file's bytes while it is open (a
    // write that ends its log), the next read gives status 85 instead of a
    // mix of old and new.
    Connected immutable = Connect(path, Access::kImmutable, busyTimeoutMs, transaction, waits);
    if (Store* store = immutable.store.get()) {
      store->guard_ = Guard{true, path, file.modifiedNs, file.size, {}};
      // A read of a file that changes under it could run on and on: SQLite
      // asks every so often, and a change ends the statement.
      sqlite3_progress_handler(store->db_, kProgressInstructions, &Store::OnProgress, store);
    }
    return std::move(immutable).Opened(path);
  }
  Connected shared = Connect(path, Access::kShared, busyTimeoutMs, transaction, waits);
  if (shared.store) return std::move(shared).Opened(path);
  const int failed = shared.failed;
  if (failed == SQLITE_IOERR_SHMSIZE || failed == SQLITE_IOERR_SHMOPEN ||
      failed == SQLITE_IOERR_SHMMAP) {
    // The log's index cannot be made (a full disk, a file-size limit): the
    // file is read with the index in this process's memory, which holds it
    // locked for as long as it is open.
    Connected alone = Connect(path, Access::kExclusive, busyTimeoutMs, transaction, waits);
    // The attempt leaves the start of an index, a few bytes that take a
    // block of a full disk. A used index is at least 32 KiB, and no other
    // connection can start to use one while this one holds the file.
    const std::string index = path + "-shm";
    const HostFileStatus left = StatusOfHostFile(index);
    if (alone.store && left.regular && left.size < kSmallestIndex) ::unlink(index.c_str());
    return std::move(alone).Opened(path);
  }
  // A log with writes in it on a read-only medium, without its index: the
  // writes cannot be read without recovering the file, which cannot happen
  // here.
  if ((failed & 0xFF) == SQLITE_CANTOPEN && readOnlyMedium && logLeft)
    return {nullptr, Status::Record(status::kNeedsRecovery).InFile(path)};
  return std::move(shared).Opened(path);
}

Result<std::shared_ptr<Store>> Store::Connected::Opened(const std::string& path) && {
  if (store) return {std::move(store), {}};
  return {nullptr, Status::Record(status).InFile(path)};
}

namespace {

// Starts the read transaction that holds the connection's view of the file;
// exclusive: the connection holds the file locked for as long as it is open.
int BeginReading(sqlite3* db, bool exclusive) {
  // The undo of one insert inside a transaction (its savepoint) is kept in
  // memory: it holds a few pages and is dropped after every record, and on
  // disk it cost a write per page and record.
  int rc = Exec(db, "PRAGMA temp_store = MEMORY");
  // Every read from here on sees the file as it was at the first one (a
  // snapshot), until the end of the read transaction: in write-ahead-log mode
  // that is when this connection first writes or closes, so a walk sees one
  // state of the file whatever other programs write meanwhile, and they
  // write without waiting for it. A file in rollback-journal mode would keep
  // every writer out for as long as the transaction lasted: it ends with the
  // checks below, and such a file is read as before, each run of records in
  // a read of its own.
  if (rc == SQLITE_OK && exclusive) rc = Exec(db, "PRAGMA locking_mode = EXCLUSIVE");
  if (rc == SQLITE_OK) rc = Exec(db, "BEGIN");
  return rc;
}

// Whether the file's application id and format version are the engine's.
int16_t CheckIdentity(sqlite3* db, int& failed) {
  int64_t appId = 0;
  int64_t version = 0;
  int rc = QueryInt(db, "PRAGMA application_id", appId);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", version);
  if (rc != SQLITE_OK) {
    failed = rc;
    return OpenStatusOf(rc);
  }
  if (appId != kApplicationId || version != kFormatVersion) return status::kNotDataFile;
  return status::kOk;
}

// The layout of the create structure the file keeps.
int16_t ReadLayout(sqlite3* db, FileLayout& layout) {
  Statement spec;
  int rc = spec.Prepare(db, "SELECT spec FROM structure WHERE id = 1");
  if (rc == SQLITE_OK) rc = spec.Step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? status::kNotDataFile : OpenStatusOf(rc);
  size_t size = 0;
  const char* bytes = spec.Blob(0, size);
  if (bytes == nullptr || ParseCreateStructure(bytes, size, layout) != 0)
    return status::kNotDataFile;
  return status::kOk;
}

// Every table the layout needs must be there with its columns.
int16_t ProbeTables(sqlite3* db, const FileLayout& layout) {
  Statement probe;
  for (size_t k = 0; k <= layout.keys.size(); ++k) {
    const std::string sql = k == 0 ? "SELECT key, id, data FROM k0 LIMIT 0"
                            : k == layout.keys.size()
                                ? "SELECT k, n FROM counts LIMIT 0"
                                : "SELECT key, id, k0 FROM " + KeyTable(k) + " LIMIT 0";
    int rc = probe.Prepare(db, sql);
    if (rc == SQLITE_OK) rc = probe.Step();
    if (rc != SQLITE_DONE) return OpenStatusOf(rc);
  }
  return status::kOk;
}

// Whether the file is in write-ahead-log mode; a file that is not ends the
// read transaction here.
int16_t TakeJournalMode(sqlite3* db, bool& wal) {
  std::string mode;
  int rc = QueryText(db, "PRAGMA journal_mode", mode);
  if (rc != SQLITE_OK) return OpenStatusOf(rc);
  wal = mode == "wal";
  if (!wal && (rc = Exec(db, "COMMIT")) != SQLITE_OK) return OpenStatusOf(rc);
  return status::kOk;
}

}  // namespace

Store::Connected Store::Connect(const std::string& path, Access access, int busyTimeoutMs,
                                TransactionJoin& transaction, LockWaits* waits) {
  std::shared_ptr<Store> store(new Store());
  store->transaction_ = &transaction;
  store->busyTimeoutMs_ = busyTimeoutMs;
  const bool immutable = access == Access::kImmutable;
  const std::string name = immutable ? ImmutableUri(path) : path;
  const int flags = immutable ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
  int rc = OpenConnection(name, flags | SQLITE_OPEN_NOMUTEX, &store->db_);
  if (rc != SQLITE_OK) return {nullptr, StatusOf(rc), rc};
  sqlite3* db = store->db_;
  sqlite3_extended_result_codes(db, 1);
  if (waits != nullptr) store->busy_ = BusyWait{waits, path};
  store->WaitForLocks(true);
  TrustNothingInFile(db);
  store->writable_ = sqlite3_db_readonly(db, "main") == 0;
  store->immutable_ = immutable;
  store->path_ = path;
  store->access_ = access;
  if ((rc = BeginReading(db, access == Access::kExclusive)) != SQLITE_OK)
    return {nullptr, OpenStatusOf(rc), rc};
  int failed = SQLITE_OK;
  int16_t status = CheckIdentity(db, failed);
  if (status == status::kOk) status = ReadLayout(db, store->layout_);
  if (status == status::kOk) status = ProbeTables(db, store->layout_);
  if (status == status::kOk) status = TakeJournalMode(db, store->wal_);
  if (status != status::kOk) return {nullptr, status, failed};
  store->snapshot_ = store->wal_;
  store->encoded_.resize(store->layout_.keys.size());
  store->inKey_.resize(store->layout_.keys.size());
  return {std::move(store), status::kOk};
}

int16_t Store::Create(const std::string& path, const FileLayout& layout,
                      const std::string& structure) {
  sqlite3* db = nullptr;
  int rc = OpenConnection(
      path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
      &db);
  auto fail = [&](int code) {
    sqlite3_close_v2(db);
    const int16_t s = StatusOf(code);
    return s == status::kDiskFull ? s : status::kCreateIoError;
  };
  if (rc != SQLITE_OK) return fail(rc);
  // Large pages make a walk read fewer, longer runs; random seeks cost about
  // the same as with small ones.
  std::string sql =
      "PRAGMA page_size = 16384;"
      "BEGIN;"
      "PRAGMA application_id = " +
      std::to_string(kApplicationId) + "; PRAGMA user_version = " + std::to_string(kFormatVersion) +
      ";"
      "CREATE TABLE structure(id INTEGER PRIMARY KEY, spec BLOB NOT NULL);"
      "CREATE TABLE counts(k INTEGER PRIMARY KEY, n INTEGER NOT NULL);"
      "CREATE TABLE k0(key BLOB NOT NULL, id INTEGER NOT NULL, data BLOB NOT NULL,"
      " PRIMARY KEY(key, id)) WITHOUT ROWID;"
      "CREATE UNIQUE INDEX k0_id ON k0(id);"
      "INSERT INTO counts VALUES(-1, 0);";
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    sql += "INSERT INTO counts VALUES(" + std::to_string(k) + ", 0);";
    if (k > 0) {
      sql += "CREATE TABLE " + KeyTable(k) +
             "(key BLOB NOT NULL, id INTEGER NOT NULL, k0 BLOB NOT NULL,"
             " PRIMARY KEY(key, id)) WITHOUT ROWID;";
    }
  }
  rc = Exec(db, sql.c_str());
  if (rc != SQLITE_OK) return fail(rc);
  Statement put;
  rc = put.Prepare(db, "INSERT INTO structure VALUES(1, ?1)");
  if (rc == SQLITE_OK) {
    put.BindBlob(1, structure.data(), structure.size());
    rc = put.Step();
  }
  put = Statement();
  if (rc != SQLITE_DONE) return fail(rc);
  rc = Exec(db, "COMMIT");
  if (rc != SQLITE_OK) return fail(rc);
  // Write-ahead-log mode, kept in the file: readers take snapshots that
  // writers need not wait for (see Open).
  std::string mode;
  rc = QueryText(db, "PRAGMA journal_mode = WAL", mode);
  if (rc != SQLITE_OK) return fail(rc);
  if (mode != "wal") return fail(SQLITE_ERROR);
  rc = sqlite3_close(db);
  return rc == SQLITE_OK ? status::kOk : status::kCreateIoError;
}

int Store::OnProgress(void* store) {
  Store& s = *static_cast<Store*>(store);
  return TimeToLook(s.progressLooks_) && s.ChangedSince() != status::kOk ? 1 : 0;
}

int16_t Store::ChangedSince() const {
  const HostFileStatus now = StatusOfHostFile(guard_.path);
  return now.modifiedNs == guard_.modifiedNs && now.size == guard_.size ? status::kOk
                                                                        : status::kFileLocked;
}

void Store::AddHolder(CursorHolder* holder) { holders_.push_back(holder); }

void Store::RemoveHolder(CursorHolder* holder) { std::erase(holders_, holder); }

bool Store::FileHoldsSnapshot() const {
  if (immutable_) return true;
  if (!snapshot_ || access_ != Access::kShared) return false;
  // The log's index (its layout is SQLite's file format): two copies of its
  // header, equal when not being written, then the checkpoint's progress.
  struct Index {
    uint32_t version, unused, change;
    uint8_t initialised, bigEndianSums;
    uint16_t pageSize;
    uint32_t lastFrame, pages, frameSums[2], salt[2], sums[2];
  };
  static_assert(sizeof(Index) == 48);
  // Read where this connection has it mapped, never through a descriptor of
  // its own: closing any descriptor of the index drops every lock this
  // process holds on it (record locks belong to the process and the file),
  // the snapshot's read lock among them. Without that lock, checkpoints copy
  // later writes into the file under the snapshot and the log starts over;
  // without the index's own lock, the next program to open the file makes
  // the index anew, shorter than this connection's mapping of it.
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr || file->pMethods->iVersion < 2 ||
      file->pMethods->xShmMap == nullptr)
    return false;
  volatile void* mapped = nullptr;
  if (file->pMethods->xShmMap(file, 0, static_cast<int>(kSmallestIndex), 0, &mapped) != SQLITE_OK ||
      mapped == nullptr)
    return false;
  // Read as SQLite reads it: the first copy, then the second (a writer
  // writes them the other way round), then the checkpoint's progress.
  Index copies[2];
  uint32_t backfilled = 0;
  static_assert(sizeof copies + sizeof backfilled == 100);
  uint32_t words[25];
  CopyShared(words, mapped, sizeof words);
  std::memcpy(copies, words, sizeof copies);
  std::memcpy(&backfilled, &words[24], sizeof backfilled);
  return std::memcmp(&copies[0], &copies[1], sizeof(Index)) == 0 && copies[0].initialised != 0 &&
         copies[0].lastFrame == backfilled;
}

void Store::FinishReads() {
  for (CursorHolder* h : holders_) h->FinishReads();
}

void Store::ResetAll() {
  FinishReads();
  for (CursorHolder* h : holders_) h->ResetCursors();
}

int16_t Store::PrepareWrites() {
  if (begin_.Ready()) return status::kOk;
  const size_t keys = layout_.keys.size();
  std::vector<KeyWrite> writes(keys);
  int rc = SQLITE_OK;
  for (size_t k = 0; k < keys && rc == SQLITE_OK; ++k) {
    rc = writes[k].exists.Prepare(db_, "SELECT 1 FROM " + KeyTable(k) + " WHERE key = ?1 LIMIT 1");
    if (rc == SQLITE_OK && k > 0) {
      rc = writes[k].insert.Prepare(db_, "INSERT INTO " + KeyTable(k) + " VALUES(?1, ?2, ?3)");
    }
  }
  if (keys == 0) writes.resize(1);
  if (rc == SQLITE_OK) rc = writes[0].insert.Prepare(db_, "INSERT INTO k0 VALUES(?1, ?2, ?3)");
  if (rc == SQLITE_OK) rc = maxId_.Prepare(db_, "SELECT coalesce(max(id), 0) FROM k0");
  if (rc == SQLITE_OK) rc = bumpCount_.Prepare(db_, "UPDATE counts SET n = n + 1 WHERE k = ?1");
  if (rc == SQLITE_OK) rc = commit_.Prepare(db_, "COMMIT");
  if (rc == SQLITE_OK) rc = rollback_.Prepare(db_, "ROLLBACK");
  if (rc == SQLITE_OK) rc = savepoint_.Prepare(db_, "SAVEPOINT record");
  if (rc == SQLITE_OK) rc = release_.Prepare(db_, "RELEASE record");
  if (rc == SQLITE_OK) rc = rollbackTo_.Prepare(db_, "ROLLBACK TO record");
  if (rc == SQLITE_OK) rc = begin_.Prepare(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    begin_ = Statement();
    return status::kIoError;
  }
  keyWrites_ = std::move(writes);
  return status::kOk;
}

int16_t Store::InsertRows(const char* record, size_t length, int64_t& id) {
  const size_t keys = layout_.keys.size();
  std::vector<bool>& fresh = inKey_;  // reused below: a new distinct value per key
  bool newValue[kMaxKeys] = {};
  for (size_t k = 0; k < keys; ++k) {
    fresh[k] = EncodeRecordKey(layout_.keys[k], record, encoded_[k]);
    if (!fresh[k]) continue;
    Statement& exists = keyWrites_[k].exists;
    exists.BindBlob(1, encoded_[k].data(), encoded_[k].size());
    const int rc = Run(exists);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return StatusOf(rc);
    if (rc == SQLITE_ROW && !layout_.keys[k].AllowsDuplicates()) return status::kDuplicateKey;
    newValue[k] = rc == SQLITE_DONE;
  }
  int rc = maxId_.Step();
  const int64_t last = rc == SQLITE_ROW ? maxId_.Int(0) : 0;
  maxId_.Reset();
  if (rc != SQLITE_ROW) return StatusOf(rc);
  if (last >= std::numeric_limits<int32_t>::max()) return status::kDiskFull;
  id = last + 1;
  const bool inKey0 = keys > 0 && fresh[0];
  const char* key0 = inKey0 ? encoded_[0].data() : "";
  const size_t key0Length = inKey0 ? encoded_[0].size() : 0;
  Statement& put0 = keyWrites_[0].insert;
  put0.BindBlob(1, key0, key0Length);
  put0.BindInt(2, id);
  put0.BindBlob(3, record, length);
  rc = Run(put0);
  if (rc != SQLITE_DONE) return StatusOf(rc);
  for (size_t k = 1; k < keys; ++k) {
    if (!fresh[k]) continue;
    Statement& put = keyWrites_[k].insert;
    put.BindBlob(1, encoded_[k].data(), encoded_[k].size());
    put.BindInt(2, id);
    put.BindBlob(3, key0, key0Length);
    rc = Run(put);
    if (rc != SQLITE_DONE) return StatusOf(rc);
  }
  for (int64_t k = -1; k < static_cast<int64_t>(keys); ++k) {
    if (k >= 0 && !newValue[k]) continue;
    bumpCount_.BindInt(1, k);
    rc = Run(bumpCount_);
    if (rc != SQLITE_DONE) return StatusOf(rc);
  }
  return status::kOk;
}

void Store::WaitForLocks(bool wait) {
  if (!wait) {
    sqlite3_busy_timeout(db_, 0);
  } else if (busy_.waits != nullptr) {
    sqlite3_busy_handler(db_, &OnBusy, &busy_);
  } else {
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
  }
}

void Store::EndSnapshot() {
  if (!snapshot_) return;
  ResetAll();
  snapshot_ = false;
  ++generation_;
  Exec(db_, "COMMIT");
}

void Store::PrepareToWrite() {
  FinishReads();
  EndSnapshot();
  if (wal_ || triedWal_ || inTransaction_) return;
  // A file from before write-ahead-log mode is changed to it at its first
  // write. That takes the file to itself for a moment; when another program
  // is reading it just then, the file stays as it is (the next connection
  // that writes tries again) rather than make this write wait.
  triedWal_ = true;
  WaitForLocks(false);
  std::string mode;
  wal_ = QueryText(db_, "PRAGMA journal_mode = WAL", mode) == SQLITE_OK && mode == "wal";
  WaitForLocks(true);
}

int16_t Store::Insert(const char* record, size_t length, int64_t& id) {
  if (!writable_) return status::kAccessDenied;
  FinishReads();
  PrepareToWrite();
  if (int16_t s = PrepareWrites()) return s;
  ResetAll();
  ++generation_;
  const bool joined = transaction_->Active();
  int rc = SQLITE_DONE;
  if (joined && !inTransaction_) {
    rc = Run(begin_);
    if (rc != SQLITE_DONE) return StatusOf(rc);
    inTransaction_ = true;
    transaction_->Join(shared_from_this());
  }
  rc = Run(joined ? savepoint_ : begin_);
  if (rc != SQLITE_DONE) return StatusOf(rc);
  int16_t status = InsertRows(record, length, id);
  if (status == status::kOk) {
    rc = Run(joined ? release_ : commit_);
    if (rc == SQLITE_DONE) return status::kOk;
    status = StatusOf(rc);
  }
  if (joined) {
    Run(rollbackTo_);
    Run(release_);
  } else {
    Run(rollback_);
  }
  return status;
}

int16_t Store::Stat(char* data, uint16_t& dataLength) {
  if (dataLength < StatLength(layout_)) return status::kDataBufferTooShort;
  FinishReads();
  if (!guard_.on) return ReadStat(data, dataLength);
  // A file read as immutable answers with the statistics of the state it
  // was in at the open: read once, while it was unchanged, and kept.
  if (guard_.stat.empty()) {
    std::string bytes(dataLength, '\0');
    uint16_t length = dataLength;
    int16_t s = CheckUnchanged();
    if (s == status::kOk) s = ReadStat(bytes.data(), length);
    if (s == status::kOk) s = CheckUnchanged();
    if (s != status::kOk) return s;
    guard_.stat.assign(bytes, 0, length);
  }
  std::memcpy(data, guard_.stat.data(), guard_.stat.size());
  dataLength = static_cast<uint16_t>(guard_.stat.size());
  return status::kOk;
}

int16_t Store::ReadStat(char* data, uint16_t& dataLength) {
  Statement counts;
  int rc = counts.Prepare(db_, "SELECT k, n FROM counts ORDER BY k");
  uint32_t records = 0;
  std::vector<uint32_t> unique(layout_.keys.size(), 0);
  if (rc == SQLITE_OK) rc = counts.Step();
  for (; rc == SQLITE_ROW; rc = counts.Step()) {
    const int64_t k = counts.Int(0);
    const auto n = static_cast<uint32_t>(counts.Int(1));
    if (k == -1) records = n;
    if (k >= 0 && k < static_cast<int64_t>(unique.size())) unique[k] = n;
  }
  if (rc != SQLITE_DONE) return StatusOf(rc);
  counts = Statement();
  int64_t freePages = 0;
  rc = QueryInt(db_, "PRAGMA freelist_count", freePages);
  if (rc != SQLITE_OK) return StatusOf(rc);
  const auto unused = static_cast<uint16_t>(std::min<int64_t>(freePages, 0xFFFF));
  return WriteStat(layout_, records, unique, unused, data, dataLength);
}

int16_t Store::Commit() {
  if (!inTransaction_) return status::kOk;
  FinishReads();
  ResetAll();
  ++generation_;
  inTransaction_ = false;
  const int rc = Run(commit_);
  if (rc == SQLITE_DONE) return status::kOk;
  Run(rollback_);
  return StatusOf(rc);
}

void Store::Rollback() {
  if (!inTransaction_) return;
  FinishReads();
  ResetAll();
  ++generation_;
  inTransaction_ = false;
  Run(rollback_);
}

}  // namespace hv::engine
