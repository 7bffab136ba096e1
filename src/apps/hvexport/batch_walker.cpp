#include "apps/hvexport/batch_walker.h"

#include <stdexcept>
#include <system_error>

#include "platform/record_codes.h"
#include "records/key_range.h"

namespace hv {

BatchWalker::BatchWalker(Run& run, int16_t slot, WalkBatch* ring, size_t depth,
                         LineWorkers& workers, Doorbell& built, size_t lineSize, size_t valueSize,
                         engine::WalkCheck& check)
    : run_(run),
      slot_(slot),
      ring_(ring),
      depth_(depth),
      workers_(workers),
      built_(built),
      lineSize_(lineSize),
      valueSize_(valueSize),
      check_(check),
      runWatcher_(run.lockWaits) {
  if (runWatcher_ != nullptr) run_.os.records.WatchLockWaits(this);
  try {
    thread_ = std::thread([this] { Walk(); });
  } catch (const std::system_error&) {
    // No thread to be had: the caller walks in the plain loop.
    if (runWatcher_ != nullptr) run_.os.records.WatchLockWaits(runWatcher_);
    stopped_ = true;
  }
}

BatchWalker::~BatchWalker() { Stop(); }

void BatchWalker::Walk() {
  try {
    do {
      if (!Open()) break;
      Fill();
      if (stopping_.load()) break;
      // Null when the batch went over early, before a lock wait: what the
      // read after the wait found goes into the next one.
      if (open_ != nullptr) Submit();
    } while (!ended_ || carried_ || carriedEnd_);
  } catch (...) {
    walkerFailure_ = std::current_exception();
  }
  exited_.store(true);
  built_.Ring();
}

bool BatchWalker::Open() {
  wake_.Wait([this] { return stopping_.load() || next_ < taken_.load() + depth_ - 1; });
  if (stopping_.load()) return false;
  const Model& m = run_.model;
  open_ = &ring_[next_ % depth_];
  open_->Reset(m.recordBuffers.at(slot_).size(), m.keyBuffers.at(slot_).size(), kBatchRecords,
               lineSize_, valueSize_);
  if (carried_) {
    carried_ = false;
    AddCurrent();
  }
  AddRunRecords();
  if (carriedEnd_) {
    carriedEnd_ = false;
    open_->walkEnded = true;
    open_->endStatus = carriedStatus_;
    open_->walkFailure = carriedFailure_;
    open_->breach = breach_;
    carriedFailure_ = nullptr;
  }
  return true;
}

void BatchWalker::Fill() {
  std::string& key = run_.model.keyTexts.at(slot_)[0];
  const FileDef& file = run_.model.fileDefs.at(slot_);
  const Model& m = run_.model;
  // Room for a batch's run at once, so that a longer file costs no more.
  runOut_.records.reserve(kBatchRecords * m.recordBuffers.at(slot_).size());
  runOut_.keys.reserve(kBatchRecords * m.keyBuffers.at(slot_).size());
  runOut_.positions.reserve(kBatchRecords);
  while (!ended_ && open_ != nullptr && open_->count < kBatchRecords &&
         !stopping_.load(std::memory_order_relaxed)) {
    ReadStatus next;
    runOut_.most = kBatchRecords - open_->count;
    runResume_ = file.currentPos;
    runAdded_ = 0;
    inRun_ = true;
    try {
      next = NextRunInRange(run_, slot_, key, runOut_);
    } catch (...) {
      // Raised where the plain loop raises it: after the records before.
      inRun_ = false;
      AddRunRecords();
      if (breach_ != engine::WalkCheck::Breach::kNone)
        End(status::kIoError, nullptr);
      else
        End(status::kOk, std::current_exception());
      return;
    }
    inRun_ = false;
    AddRunRecords();
    // A breach ends the walk where the plain loop's would end: what the run
    // read after it (a lock given up, say) does not count.
    if (breach_ != engine::WalkCheck::Breach::kNone) {
      End(status::kIoError, nullptr);
      return;
    }
    if (!next.ok() || next.rangeDone()) {
      End(next.code(), nullptr);
      return;
    }
  }
}

void BatchWalker::AddRunRecords() {
  const Model& m = run_.model;
  const size_t recordSize = m.recordBuffers.at(slot_).size();
  const size_t keySize = m.keyBuffers.at(slot_).size();
  const int16_t operation = m.fileDefs.at(slot_).lastOperation;
  const size_t count = static_cast<size_t>(runOut_.count);
  if (open_ == nullptr || runAdded_ == count || breach_ != engine::WalkCheck::Breach::kNone) return;
  // Each record is the whole record buffer and the whole key buffer, the
  // sizes the batch keeps: the run's records go over in one piece.
  const size_t n = AdmitRunRecords(
      std::min(count - runAdded_, static_cast<size_t>(kBatchRecords - open_->count)));
  open_->AddMany(std::string_view(runOut_.records).substr(runAdded_ * recordSize, n * recordSize),
                 std::string_view(runOut_.keys).substr(runAdded_ * keySize, n * keySize), n);
  // As each NextInRange call would have left the walk: on the record it read,
  // ready to resume after the one before.
  for (size_t i = runAdded_; i < runAdded_ + n; ++i) {
    const auto position = static_cast<int32_t>(runOut_.positions[i]);
    open_->steps.push_back(WalkStep{position, runResume_, operation});
    runResume_ = position;
  }
  runAdded_ += n;
}

size_t BatchWalker::AdmitRunRecords(size_t n) {
  const size_t keySize = run_.model.keyBuffers.at(slot_).size();
  const std::string_view keys(runOut_.keys);
  for (size_t i = runAdded_; i < runAdded_ + n; ++i) {
    breach_ = check_.Admit(keys.substr(i * keySize, keySize));
    if (breach_ != engine::WalkCheck::Breach::kNone) {
      StandOnRunRecord(i);
      return i - runAdded_;
    }
  }
  return n;
}

void BatchWalker::StandOnRunRecord(size_t i) {
  Model& m = run_.model;
  std::string& record = m.recordBuffers.at(slot_);
  std::string& key = m.keyBuffers.at(slot_);
  record.assign(runOut_.records, i * record.size(), record.size());
  key.assign(runOut_.keys, i * key.size(), key.size());
  m.keyTexts.at(slot_)[0] = key;
  FileDef& file = m.fileDefs.at(slot_);
  file.currentPos = static_cast<int32_t>(runOut_.positions[i]);
  file.resumePos = i == 0 ? runResume_ : static_cast<int32_t>(runOut_.positions[i - 1]);
}

void BatchWalker::Submit() {
  workers_.Submit(*open_);
  open_ = nullptr;
  ++next_;
  submitted_.store(next_);
  built_.Ring();
}

void BatchWalker::AddCurrent() {
  if (open_ == nullptr) {
    carried_ = true;
    return;
  }
  const Model& m = run_.model;
  breach_ = check_.Admit(m.keyBuffers.at(slot_));
  if (breach_ != engine::WalkCheck::Breach::kNone) return End(status::kIoError, nullptr);
  const FileDef& file = m.fileDefs.at(slot_);
  open_->Add(m.recordBuffers.at(slot_), m.keyBuffers.at(slot_),
             WalkStep{file.currentPos, file.resumePos, file.lastOperation});
}

void BatchWalker::End(int16_t status, std::exception_ptr failure) {
  ended_ = true;
  if (open_ == nullptr) {
    carriedEnd_ = true;
    carriedStatus_ = status;
    carriedFailure_ = std::move(failure);
    return;
  }
  open_->walkEnded = true;
  open_->endStatus = status;
  open_->walkFailure = std::move(failure);
  open_->breach = breach_;
}

bool BatchWalker::KeepWaiting(const std::string& path, int waitedMs) {
  if (stopping_.load()) return false;
  // The records read before the wait go first: the main thread shows the
  // wait once they are done.
  if (inRun_) AddRunRecords();
  // The plain loop stops at a breach before it reads on: it never waits.
  if (breach_ != engine::WalkCheck::Breach::kNone) return false;
  if (open_ != nullptr && open_->count > 0) Submit();
  return Ask(true, path, waitedMs, status::kOk);
}

void BatchWalker::WaitEnded(const std::string& path, int waitedMs, int16_t status) {
  if (stopping_.load() || breach_ != engine::WalkCheck::Breach::kNone) return;
  Ask(false, path, waitedMs, status);
}

bool BatchWalker::Ask(bool keepWaiting, const std::string& path, int waitedMs, int16_t status) {
  callRound_ = next_;
  callKeepWaiting_ = keepWaiting;
  callPath_ = path;
  callWaitedMs_ = waitedMs;
  callStatus_ = status;
  call_.store(CallState::kAsked);
  built_.Ring();
  wake_.Wait([this] { return call_.load() == CallState::kAnswered; });
  const bool answer = callAnswer_;
  call_.store(CallState::kNone);
  return answer;
}

void BatchWalker::Answer(bool stopping) {
  bool answer = false;
  if (callKeepWaiting_) {
    if (!stopping) {
      runWaitOpen_ = true;
      answer = runWatcher_->KeepWaiting(callPath_, callWaitedMs_);
    }
  } else if (runWaitOpen_) {
    runWaitOpen_ = false;
    if (!stopping) runWatcher_->WaitEnded(callPath_, callWaitedMs_, callStatus_);
  }
  callAnswer_ = answer;
  call_.store(CallState::kAnswered);
  wake_.Ring();
}

const WalkBatch& BatchWalker::Take(uint64_t round) {
  taken_.store(round);
  wake_.Ring();
  const WalkBatch& batch = ring_[round % depth_];
  const auto built = [&] { return submitted_.load() > round && batch.ready.load(); };
  const auto asked = [&] { return call_.load() == CallState::kAsked && callRound_ == round; };
  const auto gone = [&] { return exited_.load() && submitted_.load() <= round; };
  for (;;) {
    built_.Wait([&] { return built() || asked() || gone(); });
    if (built()) return batch;
    if (asked()) {
      Answer(false);
      continue;
    }
    if (walkerFailure_) std::rethrow_exception(walkerFailure_);
    throw std::logic_error("the walk ended without its last batch");
  }
}

void BatchWalker::Stop() {
  if (stopped_) return;
  stopped_ = true;
  stopping_.store(true);
  wake_.Ring();
  for (;;) {
    built_.Wait([this] { return exited_.load() || call_.load() == CallState::kAsked; });
    if (call_.load() != CallState::kAsked) break;
    Answer(true);
  }
  thread_.join();
  if (runWatcher_ != nullptr) run_.os.records.WatchLockWaits(runWatcher_);
}

}  // namespace hv
