/*
 * Writes the salvaged records into a new engine file under a temporary name and renames it to the
 * destination only when all has succeeded. Begin must succeed before Add, and Finish comes last.
 * Records repeating a unique key arrive through a callback and go as hex lines to a second file.
 * Failures of these steps end up in the tally's fatal text.
 */
#include "apps/hvtool/data/salvage_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/record_codes.h"

namespace hv::tool {

namespace {

// A short write continues from the bytes already done and an interrupted one is retried; a write
// of 0 bytes counts as failure, so the loop cannot spin.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteNewFile(const std::string& path, const std::string& text) {
  ReplacementFile file;
  if (::access(path.c_str(), F_OK) == 0 || file.Create(path) != 0) return false;
  return WriteAll(file.descriptor(), text) && file.Commit(false) == 0;
}

SalvageOutput::SalvageOutput(std::string destination, SalvageTally& tally)
    : destination_(std::move(destination)), tally_(tally) {}

// The engine's file goes before the members are destroyed, thus before the temporary file under
// it.
SalvageOutput::~SalvageOutput() { file_.reset(); }

bool SalvageOutput::Begin(const engine::FileLayout& layout) {
  if (newFile_.Create(destination_) != 0) {
    tally_.fatal = "the new file cannot be made beside " + destination_;
    return false;
  }
  // The engine builds its file over the temporary one, which is renamed
  // into place at the end.
  file_ = std::make_unique<NewEngineFile>(newFile_.path());
  if (int16_t st = file_->Create(engine::CreateStructureOf(layout), true)) {
    tally_.fatal = "the new file cannot be created (status " + std::to_string(st) + ")";
    return false;
  }
  // The callback keeps this, so the object must stay where it is while file_ lives.
  file_->SetApartRepeats([this](int64_t place, const std::string& record, size_t key) {
    SetApart(place, record, key);
  });
  return true;
}

void SalvageOutput::Add(uint64_t place, const std::string& record) {
  // The first refusal sticks: later records are dropped and Finish reports that status.
  if (refused_ != 0) return;
  refused_ = file_->Insert(record, static_cast<int64_t>(place));
}

void SalvageOutput::SetApart(int64_t place, const std::string& record, size_t key) {
  tally_.setApart.push_back(
      {static_cast<uint64_t>(place), "it repeats key " + std::to_string(key) +
                                         ", which allows no duplicates, of a record before it"});
  if (apartFailed_) return;
  if (apart_.descriptor() < 0) {
    tally_.duplicatesPath = destination_ + ".duplicates";
    // An existing duplicates file is never overwritten; it makes Finish fail instead.
    apartFailed_ = ::access(tally_.duplicatesPath.c_str(), F_OK) == 0 ||
                   apart_.Create(tally_.duplicatesPath) != 0;
    if (apartFailed_) return;
  }
  static const char kDigits[] = "0123456789ABCDEF";
  for (unsigned char c : record) {
    // High half first: byte 0x4D becomes "4D".
    apartLines_ += kDigits[c >> 4];
    apartLines_ += kDigits[c & 15];
  }
  apartLines_ += '\n';
  if (apartLines_.size() >= 65536) apartFailed_ = !FlushApart();
}

bool SalvageOutput::FlushApart() {
  const bool written = WriteAll(apart_.descriptor(), apartLines_);
  // Cleared even after a failed write, so the caller must keep the result.
  apartLines_.clear();
  return written;
}

bool SalvageOutput::Finish() {
  int16_t st = refused_;
  if (st == 0) st = file_->Finish();
  if (st == 0) tally_.recovered = static_cast<uint64_t>(file_->added());
  // Let go before the rename below, but after added() is read.
  file_.reset();
  const bool apartDone =
      !apartFailed_ && (apart_.descriptor() < 0 || (FlushApart() && apart_.Commit(false) == 0));
  if (st != 0 || !apartDone) {
    tally_.fatal = !apartDone
                       ? "the records set apart cannot be written"
                       : "the new file could not be completed (status " + std::to_string(st) + ")";
    return false;
  }
  if (newFile_.Commit(false) != 0) {
    tally_.fatal = "the new file cannot be put in place";
    return false;
  }
  return true;
}

}  // namespace hv::tool
