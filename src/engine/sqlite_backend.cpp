#include "engine/sqlite_backend.h"

#include "platform/errors.h"
#include "platform/replacement_file.h"

#include <unistd.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/file_layout.h"
#include "engine/lock_waits.h"
#include "engine/sqlite_file.h"
#include "engine/sqlite_store.h"
#include "engine/sqlite_util.h"
#include "platform/file_system.h"
#include "platform/record_codes.h"

namespace hv::engine {

// On cache lines of its own: the walk's threads read it on every get, and a
// small object on the heap can share a line with another that is written as
// often (the side-by-side export was a tenth slower when this lost a large
// member and came to lie beside one).
struct alignas(64) SqliteBackend::State final : TransactionJoin {
  bool Active() const override { return active; }
  void Join(const std::shared_ptr<Store>& store) override { joined.push_back(store); }

  int busyTimeoutMs = 0;
  LockWaits* waits = nullptr;
  bool active = false;
  int readThreads = 1;
  std::vector<std::shared_ptr<Store>> joined;
  // Open stores by the file's device and inode, so that all opens of one file
  // share a connection (and a re-created file gets a new one).
  std::map<std::pair<uint64_t, uint64_t>, std::weak_ptr<Store>> stores;
};

namespace {

// The longest ending SQLite puts after a file's own path ("-journal").
constexpr size_t kSideFileEnding = 8;

// Whether SQLite can take the path with `added` bytes after it. It makes a
// path absolute, with its links resolved, and refuses one that leaves no
// room for the name of its journal within its longest path (512 bytes
// here, far below the system's own limit).
bool SqliteTakesPath(const std::string& hostPath, size_t added) {
  const size_t slash = hostPath.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash + 1);
  const size_t nameLength = hostPath.size() - (slash == std::string::npos ? 0 : slash + 1);
  char* real = ::realpath(dir.c_str(), nullptr);
  if (real == nullptr) return errno != ENAMETOOLONG;  // anything else fails as it will
  const size_t length = std::strlen(real) + 1 + nameLength + added + kSideFileEnding;
  std::free(real);
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  return vfs == nullptr || length <= static_cast<size_t>(vfs->mxPathname);
}

}  // namespace

SqliteBackend::SqliteBackend(int busyTimeoutMs, LockWaits* waits, int readThreads)
    : state_(std::make_unique<State>()) {
  state_->busyTimeoutMs = busyTimeoutMs;
  state_->readThreads = readThreads;
  state_->waits = waits;
}

// Undoes a transaction still active; without one the call changes nothing.
SqliteBackend::~SqliteBackend() { AbortTransaction(); }

bool SqliteBackend::LooksLikeDatabase(const std::string& hostPath) {
  static constexpr char kHeader[16] = "SQLite format 3";  // with its NUL
  char head[16] = {};
  return ReadFileStart(hostPath, head, sizeof head) && std::memcmp(head, kHeader, 16) == 0;
}

OpenedFile SqliteBackend::Open(const std::string& hostPath, bool readOnly) {
  const HostFileStatus info = StatusOfHostFile(hostPath);
  if (!info.exists) return {nullptr, Status::Record(status::kFileNotFound).InFile(hostPath)};
  if (!SqliteTakesPath(hostPath, 0))
    return {nullptr, Status::Record(status::kPathTooLong).InFile(hostPath)};
  const auto id = std::make_pair(info.device, info.inode);
  std::shared_ptr<Store> store;
  auto it = state_->stores.find(id);
  if (it != state_->stores.end()) store = it->second.lock();
  if (!store) {
    Result<std::shared_ptr<Store>> opened =
        Store::Open(hostPath, state_->busyTimeoutMs, *state_, state_->waits);
    if (!opened.value) return {nullptr, std::move(opened.status)};
    store = std::move(opened.value);
    state_->stores[id] = store;
  }
  // Forget stores no open holds any more.
  std::erase_if(state_->stores, [](const auto& entry) { return entry.second.expired(); });
  return {std::make_unique<SqliteFile>(std::move(store), readOnly, state_->readThreads), {}};
}

int16_t SqliteBackend::Create(const std::string& hostPath, const char* structure, size_t length,
                              bool mustNotExist) {
  FileLayout layout;
  if (int16_t s = ParseCreateStructure(structure, length, layout)) return s;
  const HostFileStatus info = StatusOfHostFile(hostPath);
  if (info.exists) {
    if (mustNotExist) return status::kFileExists;
    if (!info.regular) return status::kCreateIoError;
  }
  // Built beside the target under a temporary name of its own and renamed
  // over it: an existing file is replaced at once or not at all, programs
  // that hold it open keep what they had, and nothing planted beside it is
  // followed. A file that must be new is not replaced by one that came
  // meanwhile either.
  ReplacementFile temp;
  const int made = temp.Create(hostPath);
  if (made == err::kDiskFull) return status::kDiskFull;
  if (made == err::kBadFileName) return status::kPathTooLong;
  if (made != 0) return status::kCreateIoError;
  if (!SqliteTakesPath(temp.path(), 0)) return status::kPathTooLong;
  int16_t status = Store::Create(temp.path(), layout, CreateStructureOf(layout));
  if (status != status::kOk) return status;
  const int put = temp.Commit(!mustNotExist);
  if (put == err::kFileExists) return status::kFileExists;
  return put == 0 ? status::kOk : status::kCreateIoError;
}

int16_t SqliteBackend::BeginTransaction() {
  if (state_->active) return status::kTransactionActive;
  state_->active = true;
  return status::kOk;
}

int16_t SqliteBackend::EndTransaction() {
  if (!state_->active) return status::kNoTransaction;
  int16_t status = status::kOk;
  // The first failure decides the status returned: if the second of three stores fails, the first
  // stays committed and the third is rolled back.
  for (const auto& store : state_->joined) {
    if (status == status::kOk) {
      status = store->Commit();
    } else {
      store->Rollback();
    }
  }
  state_->joined.clear();
  // Cleared after a failure as well, so a new transaction can begin.
  state_->active = false;
  return status;
}

int16_t SqliteBackend::AbortTransaction() {
  if (!state_->active) return status::kNoTransaction;
  for (const auto& store : state_->joined) store->Rollback();
  state_->joined.clear();
  state_->active = false;
  return status::kOk;
}

}  // namespace hv::engine
