/*
 * Sends an export's text through one numbered channel into a temporary file, which Commit renames
 * over the target. Open comes first, then the Writes, then Commit or Discard. open_ and temporary_
 * carry between these calls whether a partial file still has to be removed, and under which name.
 */
#include "output/text_sink.h"

namespace hv::output {

OutputFault TextSink::Fault(int error, const std::string& doing) const {
  return OutputFault{error, doing + " " + setup_.path};
}

OutputFault TextSink::Open() {
  temporary_.clear();
  open_ = false;
  Replacement made;
  const int opened =
      channels_.OpenReplacement(setup_.channel, setup_.path, setup_.writeBehind, made);
  if (opened != 0)
    return OutputFault{
        opened,
        "creating " + (made.fault.empty() ? setup_.path : setup_.path + " (" + made.fault + ")")};
  temporary_ = made.temporary;
  // Set before the header goes out, so that Discard still removes the file when that write fails.
  open_ = true;
  return Write(setup_.header, 0);
}

OutputFault TextSink::Write(std::string_view pieces, int64_t /*records*/) {
  const int failed = channels_.Write(setup_.channel, pieces);
  if (failed != 0) return Fault(failed, "writing");
  return OutputFault{};
}

OutputFault TextSink::Commit() {
  // The last buffered lines reach the file here: a full disk shows now.
  const int closed = channels_.Close(setup_.channel);
  // open_ stays true on both failure returns, so a later Discard still removes the temporary file.
  if (closed != 0) return Fault(closed, "writing");
  const int renamed = files_.Rename(temporary_, setup_.path);
  if (renamed != 0) return Fault(renamed, "renaming " + temporary_ + " to");
  open_ = false;
  temporary_.clear();
  return OutputFault{};
}

void TextSink::Discard() noexcept {
  if (!open_) return;
  open_ = false;
  channels_.Close(setup_.channel);
  files_.Remove(temporary_);
  temporary_.clear();
}

}  // namespace hv::output
