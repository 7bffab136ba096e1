// One of the engine's own data files: a SQLite database and its connection.
//
// Records live in table k0, clustered by the order-preserving bytes of key 0
// and their record address (so a walk by key 0 reads the file's pages in
// order): k0(key, id, data), primary key (key, id). Records that key 0
// leaves out (null keys) are kept with an empty key, below every real key.
// Key n > 0 is table kn(key, id, k0), its rows pointing at the record's k0
// row. id is the record address: 1, 2, 3... in insertion order, so equal
// keys keep insertion order and addresses stay valid for as long as the
// record exists. Table structure holds the create structure, counts the
// number of records (k = -1) and of distinct values per key (k = key).
// The application id and format version tell the engine's files apart.
//
// All opens of one file share its Store. Before every write the store
// resets the read cursors of its opens (they seek again when next used).
//
// Files are kept in write-ahead-log mode. A store of such a file reads from
// one snapshot, taken when it is opened, until its first write or its close:
// the records, the counts and the statistics of a walk are those of one
// moment, and other programs write meanwhile without waiting for it. A file
// from before that mode (rollback journal) is read without a snapshot, as a
// snapshot there would keep every writer out; its first write changes it to
// write-ahead-log mode. On a read-only medium a file in that mode is read as
// immutable when no log is left beside it; where the log's index cannot be
// made (a full disk, a file-size limit) it is read alone, holding the file
// locked while it is open. A file this process may not write, or that lies
// in a directory where it may not make the log, with no log beside it, is
// read as immutable too, checked for changes at every read.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_layout.h"
#include "engine/lock_waits.h"
#include "engine/sqlite_util.h"
#include "platform/status.h"

namespace hv::engine {

inline constexpr int32_t kApplicationId = 0x48564442;  // "HVDB"
inline constexpr int32_t kFormatVersion = 1;

// Something holding read statements on a store's connection.
class CursorHolder {
 public:
  virtual void ResetCursors() = 0;
  // Returns once no read of its own runs on the connection in the
  // background (see BackgroundRead).
  virtual void FinishReads() = 0;

 protected:
  ~CursorHolder() = default;
};

// Called when a write first happens on a store inside an engine transaction.
class TransactionJoin {
 public:
  virtual bool Active() const = 0;
  virtual void Join(const std::shared_ptr<class Store>& store) = 0;

 protected:
  ~TransactionJoin() = default;
};

class Store : public std::enable_shared_from_this<Store> {
 public:
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens and checks a database: the store, or null with status 30 when it
  // is not one of the engine's files, 85 when locked past the busy time-out,
  // 14 when an interrupted write needs recovery that cannot be done (a
  // read-only file), 2 otherwise. With `waits`, lock waits go through them
  // instead of the time-out.
  static Result<std::shared_ptr<Store>> Open(const std::string& path, int busyTimeoutMs,
                                             TransactionJoin& transaction,
                                             LockWaits* waits = nullptr);

  // Writes an empty database for the layout at path (which must not exist).
  static int16_t Create(const std::string& path, const FileLayout& layout,
                        const std::string& structure);

  sqlite3* db() const { return db_; }
  const FileLayout& layout() const { return layout_; }
  bool writable() const { return writable_; }
  // Counts every change made through this connection.
  uint64_t generation() const { return generation_; }

  // Ends the snapshot (if any) and, for a file from before write-ahead-log
  // mode, changes it to that mode; called before the first write on this
  // connection (an insert, a bulk load).
  void PrepareToWrite();
  // Whether reads come from the snapshot taken at the open.
  bool inSnapshot() const { return snapshot_; }
  // Whether a read can neither wait for a lock nor meet another program's
  // write (a snapshot, or an immutable file): such reads may run on another
  // thread, as nothing they do reaches the run's lock-wait watcher.
  bool readsWithoutLocks() const { return snapshot_ || immutable_; }
  // Returns once no holder reads on the connection in the background; called
  // before every other use of the connection.
  void FinishReads();
  // Whether the file's own bytes hold the state this store reads, and keep
  // it for as long as the snapshot lasts, so that other connections may read
  // them as an immutable file (see ParallelWalk): a file read as immutable,
  // or a snapshot whose log has been copied into the file (the log's index
  // says every frame of it is). No checkpoint copies a later frame into the
  // file while the snapshot's reader holds its place in the log. Called with
  // no read under way on the connection (FinishReads).
  bool FileHoldsSnapshot() const;
  const std::string& path() const { return path_; }
  // For a file read as immutable although it lies where it can be changed:
  // 85 once its bytes have changed since the open, so that reads made
  // before the check are known to be of one state of the file; 0 otherwise.
  int16_t CheckUnchanged() const { return guard_.on ? ChangedSince() : int16_t{0}; }
  // Whether CheckUnchanged looks at the file (it may be changed while open).
  bool guarded() const { return guard_.on; }

  void AddHolder(CursorHolder* holder);
  void RemoveHolder(CursorHolder* holder);

  // Adds a record of `length` bytes (recordLength, or more with variable-length
  // records); id receives its address.
  int16_t Insert(const char* record, size_t length, int64_t& id);
  int16_t Stat(char* data, uint16_t& dataLength);

  // The engine transaction's end on this connection.
  int16_t Commit();
  void Rollback();

 private:
  Store() = default;
  // How a connection reaches its file: sharing it with other programs (the
  // log's index in a file beside it), alone (the index in memory), or as an
  // immutable file that nobody changes (no locks, no journal, no log).
  enum class Access { kShared, kExclusive, kImmutable };
  // A connection made and checked, or null with the status and, where the
  // connection itself failed, SQLite's result code.
  struct Connected {
    std::shared_ptr<Store> store;
    int16_t status = 0;
    int failed = SQLITE_OK;
    // What Open gives for it.
    Result<std::shared_ptr<Store>> Opened(const std::string& path) &&;
  };
  static Connected Connect(const std::string& path, Access access, int busyTimeoutMs,
                           TransactionJoin& transaction, LockWaits* waits);
  // Lock waits as the open asked (true) or none (false).
  void WaitForLocks(bool wait);
  int16_t ChangedSince() const;
  static int OnProgress(void* store);  // SQLite's progress handler, for a guarded file
  int16_t ReadStat(char* data, uint16_t& dataLength);
  void EndSnapshot();
  int16_t PrepareWrites();
  int16_t InsertRows(const char* record, size_t length, int64_t& id);
  void ResetAll();

  sqlite3* db_ = nullptr;
  std::string path_;
  Access access_ = Access::kShared;
  BusyWait busy_;  // the busy handler's context, when lock waits are watched
  FileLayout layout_;
  int busyTimeoutMs_ = 0;
  struct Guard {
    bool on = false;
    std::string path;
    int64_t modifiedNs = 0;
    uint64_t size = 0;
    std::string stat;  // the statistics, once read
  } guard_;
  int progressLooks_ = 0;  // progress-handler calls since the last look
  bool writable_ = false;
  bool immutable_ = false;
  bool wal_ = false;            // the file is in write-ahead-log mode
  bool snapshot_ = false;       // the read transaction of the open is under way
  bool triedWal_ = false;       // the change to write-ahead-log mode was tried
  bool inTransaction_ = false;  // joined to the engine transaction
  uint64_t generation_ = 0;
  TransactionJoin* transaction_ = nullptr;
  std::vector<CursorHolder*> holders_;

  // Write statements, prepared at the first insert.
  struct KeyWrite {
    Statement exists, insert;
  };
  std::vector<KeyWrite> keyWrites_;
  Statement maxId_, bumpCount_, begin_, commit_, rollback_, savepoint_, release_, rollbackTo_;
  std::vector<std::string> encoded_;
  std::vector<bool> inKey_;
};

}  // namespace hv::engine
