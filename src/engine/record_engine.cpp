/*
 * Sorts each operation code into engine-wide work, which goes to the SQLite backend, or work on
 * one open file. Open looks at the host file, picks the backend or the opener by the file's first
 * bytes, puts the result in a slot and writes that slot's index and generation into the caller's
 * position block. Later calls pass the block through FileOf, which finds the file again or refuses
 * the block. GetRun and GetWithPosition combine a get with the address of the record it found. The
 * lock waits are shared with the backend, so every get is bracketed by StartOperation and
 * EndOperation.
 */
#include "engine/record_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "engine/sqlite_backend.h"
#include "platform/file_system.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"

namespace hv::engine {
namespace {

constexpr size_t kBlockLength = 128;
constexpr char kMagic[4] = {'h', 'v', 'P', 'B'};

// Position block layout: magic (0-3), engine tag (4-7), slot index (8-11),
// slot generation (12-15); the rest is zero.
uint32_t Read32(const std::string& block, size_t at) {
  // memcpy because the block's bytes need not be aligned for a uint32_t. The host's byte order
  // will do, as only the engine that wrote a block accepts it.
  uint32_t v = 0;
  std::memcpy(&v, block.data() + at, 4);
  return v;
}

void Write32(std::string& block, size_t at, uint32_t v) { std::memcpy(block.data() + at, &v, 4); }

// The file name in the key buffer ends at its first NUL byte, and the
// blanks that pad it to a fixed width are not part of it. A blank inside it
// is: a data directory may hold blanks ("My Data/CUSTOMER.DAT").
std::string FileNameOf(const std::string& key) {
  // With "A.DAT", two blanks and a NUL, end is 7 and drops to 5. A name of blanks alone comes out
  // empty, which callers answer with kFileNotFound.
  size_t end = key.find('\0');
  if (end == std::string::npos) end = key.size();
  while (end > 0 && key[end - 1] == ' ') --end;
  return key.substr(0, end);
}

// The status of a file that cannot even be looked at (errno of the look).
int16_t StatusOfUnseenFile(int error) {
  switch (error) {
    case ENAMETOOLONG:
      return status::kPathTooLong;
    case EACCES:
      return status::kPermissionDenied;  // a directory on the path may not be searched
    default:
      return status::kFileNotFound;
  }
}

}  // namespace

// Members are set up in the order the class declares them: sqlite_ comes last because it reads
// options_ and keeps the address of waits_, which must also outlive it.
RecordEngine::RecordEngine(EngineOptions options)
    : options_(std::move(options)),
      tag_(std::random_device{}()),
      sqlite_(
          std::make_unique<SqliteBackend>(options_.busyTimeoutMs, &waits_, options_.readThreads)) {
  waits_.timeoutMs = options_.busyTimeoutMs;
}

RecordEngine::~RecordEngine() {
  // Files close before the backend; an unfinished transaction is undone.
  for (Slot& slot : slots_) {
    if (slot.file) slot.file->Close();
    slot.file.reset();
  }
  // With no transaction active this only returns a status, which is dropped.
  sqlite_->AbortTransaction();
}

int16_t RecordEngine::Call(int16_t code, std::string& positionBlock, char* data,
                           uint16_t& dataLength, std::string& key, int16_t keyNumber) {
  waits_.StartOperation();
  const int16_t status = Dispatch(code, positionBlock, data, dataLength, key, keyNumber);
  waits_.EndOperation(status);
  return status;
}

int16_t RecordEngine::Dispatch(int16_t code, std::string& positionBlock, char* data,
                               uint16_t& dataLength, std::string& key, int16_t keyNumber) {
  int16_t base = code;
  if (code >= op::kLockBiasStep && code < op::kLockBiasEnd) {
    // A lock bias is stripped only to choose the operation. Just the gets, get position and get
    // direct may carry one; a code outside the biased range stays as it is and must match an
    // operation exactly.
    base = static_cast<int16_t>(code % op::kLockBiasStep);
    if (!op::IsGet(base) && base != op::kGetPosition && base != op::kGetDirect)
      return status::kInvalidOperation;
  }
  switch (base) {
    case op::kBegin:
      return sqlite_->BeginTransaction();
    case op::kEnd:
      return sqlite_->EndTransaction();
    case op::kAbort:
      return sqlite_->AbortTransaction();
    case op::kCreate: {
      const std::string name = HostNameOf(key);
      if (name.empty()) return status::kFileNotFound;
      // Create and the transaction operations return before the position block is looked at, so
      // they work without one.
      return sqlite_->Create(name, data, dataLength, keyNumber == op::kCreateNew);
    }
    default:
      break;
  }
  // FileOf, Open and Close touch the block's bytes without checking its size, so this test has to
  // come before them.
  if (positionBlock.size() < kBlockLength) return status::kPositionBlockTooShort;
  if (base == op::kOpen) return Open(positionBlock, key, keyNumber);
  if (base == op::kClose) return Close(positionBlock);
  const bool known = op::IsGet(base) || base == op::kInsert || base == op::kStat ||
                     base == op::kGetPosition || base == op::kGetDirect;
  if (!known) return status::kInvalidOperation;
  EngineFile* file = FileOf(positionBlock);
  if (file == nullptr) return status::kFileNotOpen;
  if (op::IsGet(base)) return file->Get(static_cast<GetOp>(base), data, dataLength, key, keyNumber);
  switch (base) {
    case op::kInsert:
      return file->Insert(data, dataLength, key, keyNumber);
    case op::kStat:
      return file->Stat(data, dataLength, key);
    case op::kGetPosition:
      return file->GetPosition(data, dataLength);
    default:
      return file->GetDirect(data, dataLength, key, keyNumber);
  }
}

void RecordEngine::GetRun(int16_t op, std::string& positionBlock, std::string& data,
                          uint16_t dataLength, std::string& key, int16_t keyNumber,
                          RecordRunOut& run) {
  // The size test guards FileOf here, since this path does not pass through Dispatch.
  EngineFile* file =
      op == op::kGetNext && positionBlock.size() >= kBlockLength ? FileOf(positionBlock) : nullptr;
  // Anything else goes call by call, and fails as such a call does.
  if (file == nullptr)
    return RecordManager::GetRun(op, positionBlock, data, dataLength, key, keyNumber, run);
  run.Clear();
  while (run.count < run.most) {
    // The records the file has read ahead go over without a get each; the
    // get after them reads the next run.
    if (file->TakeNextAtHand(data, dataLength, key, keyNumber, run)) return;
    // Get overwrites the length with what it returned, so each turn starts from the full buffer
    // length again.
    uint16_t length = dataLength;
    waits_.StartOperation();
    const int16_t status = file->Get(GetOp::kNext, data.data(), length, key, keyNumber);
    waits_.EndOperation(status);
    if (status != status::kOk) {
      // The records added before the failure stay in the run; the status tells why it ended.
      run.status = status;
      return;
    }
    // The address goes to a buffer of its own, since data still holds the record that run.Add is
    // about to take.
    char address[4];
    uint16_t addressLength = std::min<uint16_t>(4, dataLength);
    const uint32_t position =
        file->GetPosition(address, addressLength) == status::kOk ? ReadLE32(address) : 0;
    if (run.Add(data, key, position)) return;
  }
}

int16_t RecordEngine::GetWithPosition(int16_t op, std::string& positionBlock, char* data,
                                      uint16_t& dataLength, std::string& key, int16_t keyNumber,
                                      uint32_t& position) {
  position = 0;
  char address[4];
  // Taken before the call, which replaces dataLength with the length of the record.
  uint16_t length = std::min<uint16_t>(4, dataLength);
  const int16_t status = Call(op, positionBlock, data, dataLength, key, keyNumber);
  if (status != status::kOk) return status;
  // After a successful close the block names no file, and position stays 0.
  EngineFile* file = FileOf(positionBlock);
  if (file != nullptr && file->GetPosition(address, length) == status::kOk)
    position = ReadLE32(address);
  return status;
}

std::string RecordEngine::HostNameOf(const std::string& key) const {
  std::string name = FileNameOf(key);
  if (name.empty() || options_.files == nullptr) return name;
  return options_.files->Resolve(name);
}

// Needs a block of at least 16 bytes. The index is checked against the table before use. A slot's
// generation rises at open and at close: a block from its first open holds 1, the close makes it 2
// and the next open 3, so an old copy of the block cannot reach the new file.
EngineFile* RecordEngine::FileOf(const std::string& positionBlock) {
  if (std::memcmp(positionBlock.data(), kMagic, 4) != 0) return nullptr;
  if (Read32(positionBlock, 4) != tag_) return nullptr;
  const uint32_t index = Read32(positionBlock, 8);
  if (index >= slots_.size()) return nullptr;
  Slot& slot = slots_[index];
  if (!slot.file || slot.generation != Read32(positionBlock, 12)) return nullptr;
  return slot.file.get();
}

int16_t RecordEngine::Open(std::string& positionBlock, std::string& key, int16_t mode) {
  // A block used again gives up its old file first, or that slot would stay taken. This happens
  // before the new name is checked, so a failed open still leaves the old file closed.
  if (FileOf(positionBlock) != nullptr) Close(positionBlock);
  const std::string name = HostNameOf(key);
  if (name.empty()) return status::kFileNotFound;
  const HostFileStatus host = StatusOfHostFile(name);
  if (!host.exists) return StatusOfUnseenFile(host.error);
  if (!host.regular) return status::kNotDataFile;
  if (!host.readable) return status::kPermissionDenied;
  const bool readOnly = mode == op::kOpenReadOnly;
  // This status stands when the file is no SQLite database and there is no opener.
  OpenedFile opened{nullptr, Status::Record(status::kNotDataFile)};
  if (SqliteBackend::LooksLikeDatabase(name)) {
    opened = sqlite_->Open(name, readOnly);
  } else if (options_.opener) {
    opened = options_.opener(name, readOnly);
  }
  // An opener that finds nothing to say still did not open a data file.
  if (!opened.value) return opened.ok() ? status::kNotDataFile : opened.status.code();
  std::unique_ptr<EngineFile> file = std::move(opened.value);
  size_t index = 0;
  while (index < slots_.size() && slots_[index].file) ++index;
  // Growing the table may move the slots, so the reference is taken afterwards. The files
  // themselves stay where they are on the heap.
  if (index == slots_.size()) slots_.emplace_back();
  Slot& slot = slots_[index];
  slot.file = std::move(file);
  ++slot.generation;
  // The block is written only once the open has succeeded; a failed one leaves its bytes alone.
  std::memset(positionBlock.data(), 0, kBlockLength);
  std::memcpy(positionBlock.data(), kMagic, 4);
  Write32(positionBlock, 4, tag_);
  Write32(positionBlock, 8, static_cast<uint32_t>(index));
  Write32(positionBlock, 12, slot.generation);
  return status::kOk;
}

int16_t RecordEngine::Close(std::string& positionBlock) {
  EngineFile* file = FileOf(positionBlock);
  if (file == nullptr) return status::kFileNotOpen;
  Slot& slot = slots_[Read32(positionBlock, 8)];
  // The slot is freed whatever status the file's close gives.
  const int16_t status = file->Close();
  slot.file.reset();
  ++slot.generation;
  return status;
}

}  // namespace hv::engine
