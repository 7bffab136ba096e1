#include "engine/bulk_load.h"

#include <limits>
#include <vector>

#include "engine/key_codec.h"
#include "engine/sqlite_store.h"
#include "platform/record_codes.h"

namespace hv::engine {
namespace {

// The loader's connection joins no engine transaction: it has its own.
struct NoTransaction : TransactionJoin {
  bool Active() const override { return false; }
  void Join(const std::shared_ptr<Store>&) override {}
};

// The page cache of the file and of the staging file during a load, in KiB.
constexpr int kBulkCacheKib = 64 * 1024;

// k0 holds the records' data; k1 and up hold a key value, the address and the record's key 0
// value.
std::string KeyTable(size_t n) { return "k" + std::to_string(n); }
std::string StagedKey(size_t n) { return "s" + std::to_string(n); }

// The reset makes the statement ready for the next record's values; the step's own code is what
// the caller gets.
int Run(Statement& s) {
  const int rc = s.Step();
  s.Reset();
  return rc;
}

}  // namespace

struct BulkLoad::State {
  // Members are destroyed in reverse order: the statement goes before the store whose connection
  // it uses, and join outlives the store opened with it.
  NoTransaction join;
  std::shared_ptr<Store> store;
  bool open = false;  // the transaction is under way
  bool variable = false;
  int64_t base = 0;      // the highest address before the load
  int64_t existing = 0;  // records before the load
  Statement stage;
  std::vector<std::string> encoded;

  sqlite3* db() const { return store->db(); }
  const FileLayout& layout() const { return store->layout(); }
  // Safe to reach before the transaction has begun: it rolls back only when open is set. The
  // status comes from the rc passed in, whatever the rollback returns.
  int16_t Fail(int rc) {
    if (open) Exec(db(), "ROLLBACK");
    open = false;
    return StatusOf(rc);
  }
  int16_t Query(const std::string& sql, int64_t& value);
  // Scans key k's table in key order: the number of distinct values, and the
  // lowest address with an equal key before it (0: none).
  int16_t ScanKey(size_t k, int64_t& distinct, int64_t& firstRepeat);
};

int16_t BulkLoad::State::Query(const std::string& sql, int64_t& value) {
  Statement s;
  int rc = s.Prepare(db(), sql);
  if (rc == SQLITE_OK) rc = s.Step();
  // The queries made here must give a row, so a result without one is reported as corruption.
  if (rc != SQLITE_ROW) return Fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
  value = s.Int(0);
  return 0;
}

// Equal keys arrive together, lowest address first, so each row after the first of its group is a
// repeat. With key A at addresses 3 and 9 and key B at 5 and 7, distinct is 2 and firstRepeat is
// 7, the lower of 9 and 7.
int16_t BulkLoad::State::ScanKey(size_t k, int64_t& distinct, int64_t& firstRepeat) {
  // Key 0's records that the key leaves out carry an empty key.
  const std::string sql = "SELECT key, id FROM " + KeyTable(k) +
                          (k == 0 ? " WHERE key != x''" : "") + " ORDER BY key, id";
  Statement s;
  int rc = s.Prepare(db(), sql);
  if (rc != SQLITE_OK) return Fail(rc);
  distinct = 0;
  firstRepeat = 0;
  std::string previous;
  bool any = false;
  while ((rc = s.Step()) == SQLITE_ROW) {
    size_t size = 0;
    const char* key = s.Blob(0, size);
    // Without any, a first key of length zero would match the still empty previous and be taken
    // for a repeat.
    if (any && previous.size() == size && previous.compare(0, size, key, size) == 0) {
      const int64_t id = s.Int(1);
      if (firstRepeat == 0 || id < firstRepeat) firstRepeat = id;
      continue;
    }
    previous.assign(key, size);
    any = true;
    ++distinct;
  }
  return rc == SQLITE_DONE ? int16_t{0} : Fail(rc);
}

BulkLoad::BulkLoad() : state_(std::make_unique<State>()) {}

BulkLoad::~BulkLoad() {
  if (state_->open) Exec(state_->db(), "ROLLBACK");
}

int16_t BulkLoad::Begin(const std::string& path, int busyTimeoutMs) {
  State& s = *state_;
  Result<std::shared_ptr<Store>> opened = Store::Open(path, busyTimeoutMs, s.join);
  if (!opened.value) return opened.status.code();
  s.store = std::move(opened.value);
  if (!s.store->writable()) return status::kAccessDenied;
  s.store->PrepareToWrite();
  const FileLayout& layout = s.layout();
  s.variable = (layout.fileFlags & fileflag::kVariableLength) != 0;
  s.encoded.resize(layout.keys.size());
  // The staging table and the sorts' spills go to a temporary file, not to
  // memory, and both files get a larger page cache.
  int rc = Exec(
      s.db(),
      ("PRAGMA temp_store = FILE; PRAGMA cache_size = -" + std::to_string(kBulkCacheKib)).c_str());
  if (rc != SQLITE_OK) return StatusOf(rc);
  rc = Exec(s.db(), "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return StatusOf(rc);
  s.open = true;
  if (const int16_t status = s.Query("SELECT coalesce(max(id), 0) FROM k0", s.base)) return status;
  if (const int16_t status = s.Query("SELECT n FROM counts WHERE k = -1", s.existing))
    return status;
  std::string table = "CREATE TEMP TABLE bulk(id INTEGER PRIMARY KEY, tag INTEGER, data BLOB";
  std::string insert = "INSERT INTO temp.bulk(tag, data";
  std::string values = ") VALUES(?1, ?2";
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    table += ", " + StagedKey(k) + " BLOB";
    insert += ", " + StagedKey(k);
    values += ", ?" + std::to_string(k + 3);
  }
  rc = Exec(s.db(), (table + ")").c_str());
  if (rc == SQLITE_OK)
    rc = Exec(s.db(), ("PRAGMA temp.cache_size = -" + std::to_string(kBulkCacheKib)).c_str());
  if (rc == SQLITE_OK) rc = s.stage.Prepare(s.db(), insert + values + ")");
  return rc == SQLITE_OK ? int16_t{0} : s.Fail(rc);
}

int16_t BulkLoad::Add(const char* record, size_t length, int64_t tag) {
  State& s = *state_;
  if (!s.open) return status::kFileNotOpen;
  const FileLayout& layout = s.layout();
  // A variable-length file takes its record length as the minimum; otherwise the length must match
  // exactly. A refusal here leaves the load open.
  if (s.variable ? length < layout.recordLength : length != layout.recordLength)
    return status::kDataBufferTooShort;
  // Addresses stop at 2147483647: with base 2147483646 the first record still fits and the second
  // is refused.
  if (s.base + static_cast<int64_t>(added_) >= std::numeric_limits<int32_t>::max())
    return status::kDiskFull;
  s.stage.BindInt(1, tag);
  s.stage.BindBlob(2, record, length);
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    const int index = static_cast<int>(k + 3);
    // A record that the key leaves out is staged with NULL, which Finish turns into an empty key
    // for key 0 and skips for the others.
    if (EncodeRecordKey(layout.keys[k], record, s.encoded[k]))
      s.stage.BindBlob(index, s.encoded[k].data(), s.encoded[k].size());
    else
      sqlite3_bind_null(s.stage.get(), index);
  }
  const int rc = Run(s.stage);
  if (rc != SQLITE_DONE) return s.Fail(rc);
  ++added_;
  return 0;
}

int16_t BulkLoad::SetApartStaged() {
  State& s = *state_;
  const FileLayout& layout = s.layout();
  int rc = Exec(s.db(), "CREATE TEMP TABLE apart(id INTEGER PRIMARY KEY, k, tag, data)");
  // One statement a key, made once a load: its text is read more easily in
  // one expression than in appends.
  // NOLINTBEGIN(performance-inefficient-string-concatenation)
  for (size_t k = 0; k < layout.keys.size() && rc == SQLITE_OK; ++k) {
    if (layout.keys[k].AllowsDuplicates()) continue;
    // A staged record whose key equals the one before it in (key, id) order.
    const std::string key = StagedKey(k);
    rc = Exec(s.db(), ("INSERT INTO temp.apart SELECT b.id, " + std::to_string(k) +
                       ", b.tag, b.data FROM temp.bulk b JOIN (SELECT id FROM (SELECT id, " + key +
                       " AS v, lag(" + key + ") OVER (ORDER BY " + key +
                       ", id) AS p FROM "
                       "temp.bulk WHERE " +
                       key + " IS NOT NULL) WHERE v = p) r ON r.id = b.id")
                          .c_str());
    if (rc == SQLITE_OK)
      rc = Exec(s.db(), "DELETE FROM temp.bulk WHERE id IN (SELECT id FROM temp.apart)");
  }
  // NOLINTEND(performance-inefficient-string-concatenation)
  Statement apart;
  if (rc == SQLITE_OK)
    rc = apart.Prepare(s.db(), "SELECT tag, data, k FROM temp.apart ORDER BY id");
  std::string record;
  while (rc == SQLITE_OK && (rc = apart.Step()) == SQLITE_ROW) {
    size_t size = 0;
    const char* bytes = apart.Blob(1, size);
    record.assign(bytes != nullptr ? bytes : "", size);
    apart_(apart.Int(0), record, static_cast<size_t>(apart.Int(2)));
    --added_;
    rc = SQLITE_OK;
  }
  apart = Statement();
  if (rc == SQLITE_DONE) rc = Exec(s.db(), "DROP TABLE temp.apart");
  return rc == SQLITE_OK ? int16_t{0} : s.Fail(rc);
}

int16_t BulkLoad::Finish() {
  State& s = *state_;
  if (!s.open) return status::kFileNotOpen;
  s.stage = Statement();
  if (apart_)
    if (int16_t st = SetApartStaged()) return st;
  const FileLayout& layout = s.layout();
  const std::string base = std::to_string(s.base);
  const std::string key0 = layout.keys.empty() ? "x''" : "coalesce(s0, x'')";
  // The address index is rebuilt after the rows when they at least double
  // the file; otherwise its new entries go in one by one.
  const bool rebuild = static_cast<int64_t>(added_) >= s.existing;
  int rc = rebuild ? Exec(s.db(), "DROP INDEX k0_id") : SQLITE_OK;
  if (rc == SQLITE_OK)
    rc = Exec(s.db(), ("INSERT INTO k0(key, id, data) SELECT " + key0 + ", id + " + base +
                       ", data FROM temp.bulk ORDER BY 1, 2")
                          .c_str());
  // One statement a key, made once a load.
  // NOLINTBEGIN(performance-inefficient-string-concatenation)
  for (size_t k = 1; k < layout.keys.size() && rc == SQLITE_OK; ++k) {
    const std::string key = StagedKey(k);
    rc = Exec(s.db(),
              ("INSERT INTO " + KeyTable(k) + "(key, id, k0) SELECT " + key + ", id + " + base +
               ", " + key0 + " FROM temp.bulk WHERE " + key + " IS NOT NULL ORDER BY 1, 2")
                  .c_str());
  }
  // NOLINTEND(performance-inefficient-string-concatenation)
  if (rc == SQLITE_OK && rebuild) rc = Exec(s.db(), "CREATE UNIQUE INDEX k0_id ON k0(id)");
  if (rc != SQLITE_OK) return s.Fail(rc);
  // The counts, and the first record a key would have refused.
  int64_t refused = 0;
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    int64_t distinct = 0, repeat = 0;
    if (int16_t st = s.ScanKey(k, distinct, repeat)) return st;
    if (repeat != 0 && !layout.keys[k].AllowsDuplicates() && (refused == 0 || repeat < refused))
      refused = repeat;
    rc = Exec(s.db(), ("UPDATE counts SET n = " + std::to_string(distinct) +
                       " WHERE k = " + std::to_string(k))
                          .c_str());
    if (rc != SQLITE_OK) return s.Fail(rc);
  }
  if (refused != 0) {
    int64_t tag = 0;
    if (int16_t st = s.Query(
            "SELECT tag FROM temp.bulk WHERE id = " + std::to_string(refused - s.base), tag))
      return st;
    refusedTag_ = tag;
    Exec(s.db(), "ROLLBACK");
    s.open = false;
    return status::kDuplicateKey;
  }
  rc = Exec(s.db(),
            ("UPDATE counts SET n = n + " + std::to_string(added_) + " WHERE k = -1").c_str());
  if (rc == SQLITE_OK) rc = Exec(s.db(), "DROP TABLE temp.bulk");
  if (rc == SQLITE_OK) rc = Exec(s.db(), "COMMIT");
  if (rc != SQLITE_OK) return s.Fail(rc);
  s.open = false;
  return 0;
}

}  // namespace hv::engine
