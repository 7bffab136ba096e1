#include "output/batch_fill.h"

#include <algorithm>

#include "platform/record_codes.h"

namespace hv::output {

namespace {
constexpr auto kNoBreach = engine::WalkCheck::Breach::kNone;
}  // namespace

BatchFill::BatchFill(const Setup& setup)
    : cursor_(*setup.cursor),
      check_(*setup.check),
      pieceSize_(setup.pieceSize),
      captionSize_(setup.captionSize),
      runWatcher_(setup.waits),
      encoder_(*setup.encoder),
      consumer_(*setup.consumer) {}

BatchFill::~BatchFill() { Unwatch(); }

void BatchFill::Serve(platform::OrderedMap<RecordBatch>& map) {
  map_ = &map;
  if (runWatcher_ == nullptr) return;
  cursor_.manager().WatchLockWaits(this);
  watching_ = true;
}

void BatchFill::Unwatch() {
  if (!watching_) return;
  watching_ = false;
  cursor_.manager().WatchLockWaits(runWatcher_);
}

bool BatchFill::Fill(RecordBatch& batch) {
  if (ended_) return false;
  Open(batch);
  ReadRuns();
  open_ = nullptr;
  return true;
}

void BatchFill::Open(RecordBatch& batch) {
  open_ = &batch;
  ++filled_;
  batch.Reset(cursor_.recordSize(), cursor_.keySize(), kBatchRecords, pieceSize_, captionSize_);
  if (!first_) return;
  first_ = false;
  breach_ = check_.Admit(cursor_.key());
  if (breach_ != kNoBreach) return End(status::kIoError, nullptr);
  batch.Add(cursor_.record(), cursor_.key(),
            WalkStep{cursor_.position(), cursor_.resumePosition(), cursor_.lastOperation()});
}

void BatchFill::ReadRuns() {
  // Room for a batch's run at once, so that a longer file costs no more.
  runOut_.records.reserve(kBatchRecords * cursor_.recordSize());
  runOut_.keys.reserve(kBatchRecords * cursor_.keySize());
  runOut_.positions.reserve(kBatchRecords);
  while (!ended_ && open_->count < kBatchRecords && !map_->stopping()) {
    ReadStatus next;
    runOut_.most = kBatchRecords - open_->count;
    runResume_ = cursor_.position();
    runAdded_ = 0;
    inRun_ = true;
    try {
      next = cursor_.NextRun(runOut_);
    } catch (...) {
      // Raised after the records before it.
      inRun_ = false;
      AddRunRecords();
      if (breach_ != kNoBreach) return End(status::kIoError, nullptr);
      return End(status::kOk, std::current_exception());
    }
    inRun_ = false;
    AddRunRecords();
    // A breach ends the walk there: what the run read after it (a lock
    // given up, say) does not count.
    if (breach_ != kNoBreach) return End(status::kIoError, nullptr);
    if (!next.ok() || next.rangeDone()) return End(next.code(), nullptr);
  }
}

void BatchFill::AddRunRecords() {
  const size_t recordSize = cursor_.recordSize();
  const size_t keySize = cursor_.keySize();
  const int16_t operation = cursor_.lastOperation();
  const size_t count = static_cast<size_t>(runOut_.count);
  if (runAdded_ == count || breach_ != kNoBreach) return;
  // Each record is the whole record buffer and the whole key buffer, the
  // sizes the batch keeps: the run's records go over in one piece.
  const size_t n = AdmitRunRecords(
      std::min(count - runAdded_, static_cast<size_t>(kBatchRecords - open_->count)));
  open_->AddMany(std::string_view(runOut_.records).substr(runAdded_ * recordSize, n * recordSize),
                 std::string_view(runOut_.keys).substr(runAdded_ * keySize, n * keySize), n);
  // As a walk of one record at a time would have left the cursor: on the
  // record it read, ready to resume after the one before.
  for (size_t i = runAdded_; i < runAdded_ + n; ++i) {
    const auto position = static_cast<int32_t>(runOut_.positions[i]);
    open_->steps.push_back(WalkStep{position, runResume_, operation});
    runResume_ = position;
  }
  runAdded_ += n;
}

size_t BatchFill::AdmitRunRecords(size_t n) {
  const size_t keySize = cursor_.keySize();
  const std::string_view keys(runOut_.keys);
  for (size_t i = runAdded_; i < runAdded_ + n; ++i) {
    breach_ = check_.Admit(keys.substr(i * keySize, keySize));
    if (breach_ != kNoBreach) {
      cursor_.StandOn(runOut_, i,
                      i == 0 ? runResume_ : static_cast<int32_t>(runOut_.positions[i - 1]));
      return i - runAdded_;
    }
  }
  return n;
}

void BatchFill::End(int16_t status, std::exception_ptr failure) {
  ended_ = true;
  open_->walkEnded = true;
  open_->endStatus = status;
  open_->walkFailure = std::move(failure);
  open_->breach = breach_;
}

bool BatchFill::KeepWaiting(const std::string& path, int waitedMs) {
  if (map_->stopping()) return false;
  // The records read before the wait are in the batch: the loop takes them
  // before it serves the wait.
  if (inRun_) AddRunRecords();
  // A walk that stopped at a breach never waits.
  if (breach_ != kNoBreach) return false;
  return Ask(true, path, waitedMs, status::kOk);
}

void BatchFill::WaitEnded(const std::string& path, int waitedMs, int16_t status) {
  if (map_->stopping() || breach_ != kNoBreach) return;
  Ask(false, path, waitedMs, status);
}

bool BatchFill::Ask(bool keepWaiting, const std::string& path, int waitedMs, int16_t status) {
  callBatch_ = filled_ - 1;
  callKeepWaiting_ = keepWaiting;
  callPath_ = path;
  callWaitedMs_ = waitedMs;
  callStatus_ = status;
  answered_.store(false);
  asked_.store(true);
  map_->Wake();
  // With one job the call is answered within Wake.
  answerBell_.Wait([this] { return answered_.load(); });
  return callAnswer_;
}

void BatchFill::Answer(bool answer) {
  callAnswer_ = answer;
  asked_.store(false);
  answered_.store(true);
  answerBell_.Ring();
}

bool BatchFill::OnWake() {
  if (!asked_.load()) return true;
  if (map_->stopping() || consumerDone_) {
    runWaitOpen_ = false;
    Answer(false);
    return true;
  }
  // The batches before the wait's go first.
  if (taken_.load() < callBatch_) return false;
  bool answer = false;
  try {
    answer = ServeCall();
  } catch (...) {
    // Raised on by the loop once the read has given the wait up.
    servedFailure_ = std::current_exception();
    consumerDone_ = true;
    answer = false;
  }
  Answer(answer);
  return true;
}

bool BatchFill::ServeCall() {
  if (!callKeepWaiting_) {
    if (runWaitOpen_) {
      runWaitOpen_ = false;
      runWatcher_->WaitEnded(callPath_, callWaitedMs_, callStatus_);
    }
    return false;
  }
  TakeEarly();
  if (consumerDone_) return false;
  runWaitOpen_ = true;
  return runWatcher_->KeepWaiting(callPath_, callWaitedMs_);
}

void BatchFill::TakeEarly() {
  // The fill waits for the answer: the batch it fills stands still.
  RecordBatch& batch = *open_;
  if (batch.skip == batch.count) return;
  const size_t from = static_cast<size_t>(batch.skip);
  const size_t n = static_cast<size_t>(batch.count) - from;
  early_.Reset(batch.recordSize, batch.keySize, BatchFill::kBatchRecords, pieceSize_, captionSize_);
  early_.AddMany(
      std::string_view(batch.records).substr(from * batch.recordSize, n * batch.recordSize),
      std::string_view(batch.keys).substr(from * batch.keySize, n * batch.keySize), n);
  early_.steps.assign(batch.steps.begin() + static_cast<std::ptrdiff_t>(from), batch.steps.end());
  batch.skip = batch.count;
  FormatBatch(encoder_, early_);
  consumerDone_ = !consumer_.Consume(early_);
}

void BatchFill::RaiseServed() {
  if (!servedFailure_) return;
  std::exception_ptr failure = std::move(servedFailure_);
  servedFailure_ = nullptr;
  std::rethrow_exception(failure);
}

}  // namespace hv::output
