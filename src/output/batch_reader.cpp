/*
 * Drives the walk in rounds: Open prepares a ring slot, Fill pulls runs of records into it, and
 * Submit passes it on. Both constructors share these steps; inline_ decides whether a batch goes
 * to the jobs and comes back through Take, or is formatted and consumed before Submit returns. A
 * lock wait calls back from inside NextRun and may submit the open batch there, so open_ can turn
 * null in the middle of a run; the rest of that run, and an end met meanwhile, are kept for the
 * next Open.
 */
#include "output/batch_reader.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/record_codes.h"

namespace hv::output {

namespace {
constexpr auto kNoBreach = engine::WalkCheck::Breach::kNone;
}  // namespace

BatchReader::BatchReader(const Setup& setup, FormatJobs& jobs, Doorbell& built)
    : cursor_(*setup.cursor),
      check_(*setup.check),
      ring_(setup.ring),
      depth_(setup.depth),
      pieceSize_(setup.pieceSize),
      captionSize_(setup.captionSize),
      runWatcher_(setup.waits),
      inline_(false),
      jobs_(&jobs),
      built_(&built) {
  // Set before the thread starts, because from then on only that thread may touch the record
  // manager.
  if (runWatcher_ != nullptr) cursor_.manager().WatchLockWaits(this);
  try {
    thread_ = std::thread([this] { Walk(); });
  } catch (const std::system_error&) {
    // No thread to be had: the caller reads on its own thread.
    if (runWatcher_ != nullptr) cursor_.manager().WatchLockWaits(runWatcher_);
    // Makes Stop a no-op: with no thread, exited_ would never be set and there is nothing to join.
    stopped_ = true;
  }
}

BatchReader::BatchReader(const Setup& setup, RecordEncoder& encoder, BatchConsumer& consumer)
    : cursor_(*setup.cursor),
      check_(*setup.check),
      ring_(setup.ring),
      depth_(setup.depth),
      pieceSize_(setup.pieceSize),
      captionSize_(setup.captionSize),
      runWatcher_(setup.waits),
      inline_(true),
      encoder_(&encoder),
      consumer_(&consumer) {
  if (runWatcher_ != nullptr) cursor_.manager().WatchLockWaits(this);
}

BatchReader::~BatchReader() { Stop(); }

void BatchReader::Walk() {
  try {
    while (Round()) {
    }
  } catch (...) {
    readerFailure_ = std::current_exception();
  }
  // Stored after readerFailure_, so a loop that sees exited_ can read the failure; the ring comes
  // last so that the woken waiter finds the flag set.
  exited_.store(true);
  built_->Ring();
}

bool BatchReader::Round() {
  if (!Open()) return false;
  Fill();
  if (stopping_.load()) return false;
  // Null when the batch went over early, before a lock wait: what the read
  // after the wait found goes into the next one.
  if (open_ != nullptr) Submit();
  // An end met while no batch was open is not in any batch yet, so one more round has to carry it
  // even though ended_ is set.
  return !ended_ || carried_ || carriedEnd_;
}

void BatchReader::ReadAll() {
  while (!consumerDone_ && Round()) {
  }
  if (consumerFailure_) std::rethrow_exception(consumerFailure_);
}

bool BatchReader::Open() {
  // With depth 4 and round 5 being taken, rounds up to 7 may be filled; round 8 would reuse the
  // slot of round 4, which the loop may still be reading. Inline, each batch is consumed before
  // the next opens, so there is nothing to wait for.
  if (!inline_)
    wake_.Wait([this] { return stopping_.load() || next_ < taken_.load() + depth_ - 1; });
  if (stopping_.load()) return false;
  open_ = &ring_[next_ % depth_];
  open_->Reset(cursor_.recordSize(), cursor_.keySize(), kBatchRecords, pieceSize_, captionSize_);
  if (carried_) {
    carried_ = false;
    AddCurrent();
  }
  // Picks up what a run read after its batch was handed over early; runAdded_ marks where the rest
  // begins. It must precede the carried end, which comes after these records.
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

void BatchReader::Fill() {
  // Room for a batch's run at once, so that a longer file costs no more.
  runOut_.records.reserve(kBatchRecords * cursor_.recordSize());
  runOut_.keys.reserve(kBatchRecords * cursor_.keySize());
  runOut_.positions.reserve(kBatchRecords);
  while (!ended_ && open_ != nullptr && open_->count < kBatchRecords &&
         !stopping_.load(std::memory_order_relaxed)) {
    ReadStatus next;
    // Caps the run at the room left, so a batch holding 4000 records asks for at most 96 more.
    runOut_.most = kBatchRecords - open_->count;
    // Taken before NextRun moves the cursor: it is the resume position of the run's first record.
    runResume_ = cursor_.position();
    runAdded_ = 0;
    inRun_ = true;
    try {
      next = cursor_.NextRun(runOut_);
    } catch (...) {
      // Raised after the records before it.
      inRun_ = false;
      AddRunRecords();
      if (breach_ != kNoBreach)
        End(status::kIoError, nullptr);
      else
        End(status::kOk, std::current_exception());
      return;
    }
    inRun_ = false;
    AddRunRecords();
    // A breach ends the walk there: what the run read after it (a lock
    // given up, say) does not count.
    if (breach_ != kNoBreach) return End(status::kIoError, nullptr);
    if (!next.ok() || next.rangeDone()) return End(next.code(), nullptr);
  }
}

// Can run more than once for the same run, during a lock wait and again after it; runAdded_ keeps
// a record from being added twice. With no open batch it leaves the records in runOut_ for the
// next Open.
void BatchReader::AddRunRecords() {
  const size_t recordSize = cursor_.recordSize();
  const size_t keySize = cursor_.keySize();
  const int16_t operation = cursor_.lastOperation();
  const size_t count = static_cast<size_t>(runOut_.count);
  if (open_ == nullptr || runAdded_ == count || breach_ != kNoBreach) return;
  // Each record is the whole record buffer and the whole key buffer, the
  // sizes the batch keeps: the run's records go over in one piece.
  const size_t n = AdmitRunRecords(
      std::min(count - runAdded_, static_cast<size_t>(kBatchRecords - open_->count)));
  open_->AddMany(std::string_view(runOut_.records).substr(runAdded_ * recordSize, n * recordSize),
                 std::string_view(runOut_.keys).substr(runAdded_ * keySize, n * keySize), n);
  // As a walk of one record at a time would have left the cursor: on the
  // record it read, ready to resume after the one before.
  for (size_t i = runAdded_; i < runAdded_ + n; ++i) {
    // With runResume_ at 7 and positions 10, 14, 15, the steps become (10, 7), (14, 10) and (15,
    // 14).
    const auto position = static_cast<int32_t>(runOut_.positions[i]);
    open_->steps.push_back(WalkStep{position, runResume_, operation});
    runResume_ = position;
  }
  runAdded_ += n;
}

// Returns how many of the n records may be added: with runAdded_ at 3 and a breach at index 5 it
// returns 2, and the breaking record stays out of the batch.
size_t BatchReader::AdmitRunRecords(size_t n) {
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

void BatchReader::Submit() {
  RecordBatch& batch = *open_;
  // Cleared before the batch is passed on, since with a thread it belongs to the jobs and the loop
  // from there; later records must go to another slot.
  open_ = nullptr;
  ++next_;
  if (inline_) {
    FormatBatch(*encoder_, batch);
    batch.ready = true;
    submitted_.store(next_);
    if (!consumerDone_) consumerDone_ = !consumer_->Consume(batch);
    return;
  }
  jobs_->Submit(batch);
  submitted_.store(next_);
  built_->Ring();
}

void BatchReader::AddCurrent() {
  if (open_ == nullptr) {
    carried_ = true;
    return;
  }
  breach_ = check_.Admit(cursor_.key());
  if (breach_ != kNoBreach) return End(status::kIoError, nullptr);
  open_->Add(cursor_.record(), cursor_.key(),
             WalkStep{cursor_.position(), cursor_.resumePosition(), cursor_.lastOperation()});
}

void BatchReader::End(int16_t status, std::exception_ptr failure) {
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

bool BatchReader::KeepWaiting(const std::string& path, int waitedMs) {
  if (stopping_.load()) return false;
  // The records read before the wait go first: the loop serves the wait
  // once they are done.
  if (inRun_) AddRunRecords();
  // A walk that stopped at a breach never waits.
  if (breach_ != kNoBreach) return false;
  // An empty batch is not submitted; it stays open and takes the records found after the wait.
  if (open_ != nullptr && open_->count > 0) {
    try {
      Submit();
    } catch (...) {
      // Raised on once the read has given the wait up.
      consumerFailure_ = std::current_exception();
      // The exception must not pass through the cursor's read, so it is kept and the wait is
      // refused; inline, ReadAll then stops and raises it.
      consumerDone_ = true;
    }
  }
  if (!inline_) return Ask(true, path, waitedMs, status::kOk);
  if (consumerDone_) return false;
  runWaitOpen_ = true;
  return runWatcher_->KeepWaiting(path, waitedMs);
}

void BatchReader::WaitEnded(const std::string& path, int waitedMs, int16_t status) {
  if (stopping_.load() || breach_ != kNoBreach) return;
  if (!inline_) {
    Ask(false, path, waitedMs, status);
    return;
  }
  // The watcher hears of an end only for a wait it was told about.
  if (!runWaitOpen_) return;
  runWaitOpen_ = false;
  if (!consumerDone_) runWatcher_->WaitEnded(path, waitedMs, status);
}

bool BatchReader::Ask(bool keepWaiting, const std::string& path, int waitedMs, int16_t status) {
  // After an early Submit next_ is already the following round: a wait met while filling round 4
  // with records in it is served in Take(5), once round 4 has been taken. The call fields are
  // plain, so they are written before call_ turns kAsked.
  callRound_ = next_;
  callKeepWaiting_ = keepWaiting;
  callPath_ = path;
  callWaitedMs_ = waitedMs;
  callStatus_ = status;
  call_.store(CallState::kAsked);
  built_->Ring();
  wake_.Wait([this] { return call_.load() == CallState::kAnswered; });
  const bool answer = callAnswer_;
  call_.store(CallState::kNone);
  return answer;
}

void BatchReader::Answer(bool stopping) {
  bool answer = false;
  if (callKeepWaiting_) {
    if (!stopping) {
      runWaitOpen_ = true;
      // If the watcher raises here, call_ stays kAsked and the exception leaves Take; the reader
      // remains blocked until Stop answers it.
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

const RecordBatch& BatchReader::Take(uint64_t round) {
  taken_.store(round);
  wake_.Ring();
  const RecordBatch& batch = ring_[round % depth_];
  // The submitted_ test comes first because the slot is reused, and ready alone does not tell
  // which round it speaks of.
  const auto built = [&] { return submitted_.load() > round && batch.ready.load(); };
  const auto asked = [&] { return call_.load() == CallState::kAsked && callRound_ == round; };
  // Reads exited_ before submitted_: once the thread has exited the count is final, so a batch
  // still being formatted is not mistaken for a missing one.
  const auto gone = [&] { return exited_.load() && submitted_.load() <= round; };
  for (;;) {
    built_->Wait([&] { return built() || asked() || gone(); });
    if (built()) return batch;
    if (asked()) {
      Answer(false);
      continue;
    }
    if (readerFailure_) std::rethrow_exception(readerFailure_);
    throw std::logic_error("the walk ended without its last batch");
  }
}

void BatchReader::Stop() {
  if (stopped_) return;
  stopped_ = true;
  stopping_.store(true);
  if (!inline_) {
    wake_.Ring();
    // The reader may be blocked in Ask, or enter it just after stopping_ was set, so calls are
    // refused until it exits; joining without this could hang.
    for (;;) {
      built_->Wait([this] { return exited_.load() || call_.load() == CallState::kAsked; });
      if (call_.load() != CallState::kAsked) break;
      Answer(true);
    }
    thread_.join();
  }
  // Only after the join, when the reader thread no longer uses the record manager.
  if (runWatcher_ != nullptr) cursor_.manager().WatchLockWaits(runWatcher_);
}

}  // namespace hv::output
