// The engine's own files: SQLite databases, one per data file.
//
// The backend keeps one connection per database file (shared by all opens of
// that file, so that one open's reads never lock out another open's writes)
// and the engine-wide transaction of operations 19 to 21.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine_file.h"

namespace hv::engine {

struct LockWaits;

class SqliteBackend {
 public:
  // waits: where the lock waits of its connections go (null: each waits
  // busyTimeoutMs, silently); readThreads: see EngineOptions.
  explicit SqliteBackend(int busyTimeoutMs, LockWaits* waits = nullptr, int readThreads = 1);
  ~SqliteBackend();
  SqliteBackend(const SqliteBackend&) = delete;
  SqliteBackend& operator=(const SqliteBackend&) = delete;

  // True when the file starts as a SQLite database does.
  static bool LooksLikeDatabase(const std::string& hostPath);

  // Opens one of the engine's own files; null with status 30 (not a data
  // file), 2, 46 or 85 when it cannot.
  OpenedFile Open(const std::string& hostPath, bool readOnly);

  // Makes an empty file from a create structure, replacing an existing one
  // unless mustNotExist (then 59).
  int16_t Create(const std::string& hostPath, const char* structure, size_t length,
                 bool mustNotExist);

  int16_t BeginTransaction();
  int16_t EndTransaction();
  int16_t AbortTransaction();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace hv::engine
