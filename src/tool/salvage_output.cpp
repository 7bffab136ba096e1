/*
 * Gathers salvaged records in a new engine file under a temporary name beside the destination,
 * which takes the final name only once it is complete. Begin must come first, then Add for each
 * record, then Finish. A record that repeats a key without duplicates comes back through a
 * callback and goes as a hex line to a separate duplicates file. The tally is shared with the
 * caller and receives the count, the reasons for records set apart and the fatal error.
 */
#include "tool/salvage_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "platform/record_codes.h"

namespace hv::tool {

// The process id and a counter shared by all threads keep names apart. The name stays in path's
// own directory, so the later rename does not cross file systems.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> serial{0};
  return path + ".salvage-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

bool WriteNewFile(const std::string& path, const std::string& text) {
  // rename would silently replace an existing file, so its presence is checked first.
  if (::access(path.c_str(), F_OK) == 0) return false;
  const std::string temp = TemporaryName(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text; the next round goes on from done.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool written = done == text.size() && ::close(fd) == 0;
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

SalvageOutput::SalvageOutput(std::string destination, SalvageTally& tally)
    : destination_(std::move(destination)), temp_(TemporaryName(destination_)), tally_(tally) {}

// Finish leaves both pointers null, so the cleanup matters only when the object goes away without
// it.
SalvageOutput::~SalvageOutput() {
  file_.reset();
  if (apart_ != nullptr) {
    std::fclose(apart_);
    ::unlink(apartTemp_.c_str());
  }
}

bool SalvageOutput::Begin(const engine::FileLayout& layout) {
  file_ = std::make_unique<NewEngineFile>(temp_);
  if (int16_t st = file_->Create(engine::CreateStructureOf(layout))) {
    tally_.fatal = "the new file cannot be created (status " + std::to_string(st) + ")";
    return false;
  }
  // The callback holds this, so the object must stay where it is for as long as file_ lives.
  file_->SetApartRepeats([this](int64_t place, const std::string& record, size_t key) {
    SetApart(place, record, key);
  });
  return true;
}

void SalvageOutput::Add(uint64_t place, const std::string& record) {
  // The first refusal is kept and later records are ignored; Finish then reports that status.
  if (refused_ != 0) return;
  refused_ = file_->Insert(record, static_cast<int64_t>(place));
}

void SalvageOutput::SetApart(int64_t place, const std::string& record, size_t key) {
  tally_.setApart.push_back(
      {static_cast<uint64_t>(place), "it repeats key " + std::to_string(key) +
                                         ", which allows no duplicates, of a record before it"});
  // The duplicates file is opened at the first repeat, so a run without repeats leaves none. After
  // a failed open apartFailed_ prevents further tries, while the tally still lists each record.
  if (apart_ == nullptr && !apartFailed_) {
    tally_.duplicatesPath = destination_ + ".duplicates";
    apartTemp_ = TemporaryName(tally_.duplicatesPath);
    apart_ = std::fopen(apartTemp_.c_str(), "wx");
    apartFailed_ = apart_ == nullptr;
  }
  if (apart_ == nullptr) return;
  static const char kDigits[] = "0123456789ABCDEF";
  std::string line;
  for (unsigned char c : record) {
    line += kDigits[c >> 4];
    line += kDigits[c & 15];
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), apart_);
}

bool SalvageOutput::Finish() {
  int16_t st = refused_;
  if (st == 0) st = file_->Finish();
  // The count has to be read before the reset destroys file_.
  if (st == 0) tally_.recovered = static_cast<uint64_t>(file_->added());
  file_.reset();  // removes the temporary file unless it is complete
  bool apartDone = !apartFailed_;
  if (apart_ != nullptr) {
    // fclose writes out what is still buffered, so its result counts towards success.
    apartDone = std::fclose(apart_) == 0 && apartDone;
    apart_ = nullptr;
    apartDone = apartDone && ::access(tally_.duplicatesPath.c_str(), F_OK) != 0 &&
                ::rename(apartTemp_.c_str(), tally_.duplicatesPath.c_str()) == 0;
    if (!apartDone) ::unlink(apartTemp_.c_str());
  }
  // Losing the duplicates file discards the new file too; otherwise the destination would appear
  // complete without the records set apart.
  if (st != 0 || !apartDone) {
    ::unlink(temp_.c_str());
    tally_.fatal = !apartDone
                       ? "the records set apart cannot be written"
                       : "the new file could not be completed (status " + std::to_string(st) + ")";
    return false;
  }
  if (::access(destination_.c_str(), F_OK) == 0 ||
      ::rename(temp_.c_str(), destination_.c_str()) != 0) {
    ::unlink(temp_.c_str());
    tally_.fatal = "the new file cannot be put in place";
    return false;
  }
  return true;
}

}  // namespace hv::tool
