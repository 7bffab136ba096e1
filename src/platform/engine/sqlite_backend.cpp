/*
 * Answers engine requests with fixed results and touches no file: no path counts as a database,
 * opening yields null with status 30, creating yields 25, and the transaction calls return 0.
 */
#include "platform/engine/sqlite_backend.h"

namespace hv::engine {

struct SqliteBackend::State {
  int busyTimeoutMs = 0;
};

SqliteBackend::SqliteBackend(int busyTimeoutMs) : state_(std::make_unique<State>()) {
  state_->busyTimeoutMs = busyTimeoutMs;
}
// Defaulted here, where State is complete, because the owning pointer has to delete it.
SqliteBackend::~SqliteBackend() = default;
bool SqliteBackend::LooksLikeDatabase(const std::string&) { return false; }
std::unique_ptr<EngineFile> SqliteBackend::Open(const std::string&, bool, int16_t& status) {
  status = 30;
  return nullptr;
}
int16_t SqliteBackend::Create(const std::string&, const char*, size_t, bool) { return 25; }
int16_t SqliteBackend::BeginTransaction() { return 0; }
int16_t SqliteBackend::EndTransaction() { return 0; }
int16_t SqliteBackend::AbortTransaction() { return 0; }

}  // namespace hv::engine
