// The text file of an export: written under a temporary name beside it and
// put in its place only when the export stands, so that an export that
// fails or is stopped never destroys an earlier complete file.
//
// Open creates NAME.TXT.new-PID-XXXXXXXX beside the target on the given
// output channel (FileSystem::OpenReplacement: made under a name of its
// own, never through a link or anything else that stands there; leftovers
// of runs that were killed are removed), optionally with write-behind, so
// that the file system can prepare the rename while the lines are written,
// and writes the header. Write appends pieces as they are. Commit closes the
// file (the last buffered bytes reach it, and a full disk shows there) and
// renames it over the target (a link there is replaced, not followed).
// Discard closes it without looking at the close and removes it: the target
// stays as it was, and the room the partial file took is free again (for
// the error report, on a full disk).
//
// Every failure names the operation and the file: "creating DATA/X.TXT",
// "creating DATA/X.TXT (a directory)", "writing DATA/X.TXT", "renaming
// TEMP to DATA/X.TXT".
#pragma once

#include <string>
#include <string_view>

#include "output/record_sink.h"
#include "platform/channels.h"
#include "platform/file_system.h"

namespace hv::output {

struct TextSinkSetup {
  std::string path;    // the target, as the user knows it
  std::string header;  // the bytes before the records
  int channel = 0;     // the output channel the file is written on
  bool writeBehind = false;
};

class TextSink : public RecordSink {
 public:
  TextSink(Channels& channels, FileSystem& files, TextSinkSetup setup)
      : channels_(channels), files_(files), setup_(std::move(setup)) {}
  ~TextSink() override { Discard(); }
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;

  OutputFault Open() override;
  OutputFault Write(std::string_view pieces, int64_t records) override;
  OutputFault Commit() override;
  void Discard() noexcept override;

  // The temporary file while one is open, else empty.
  const std::string& temporaryPath() const { return temporary_; }

 private:
  OutputFault Fault(int error, const std::string& doing) const;

  Channels& channels_;
  FileSystem& files_;
  TextSinkSetup setup_;
  std::string temporary_;
  bool open_ = false;
};

}  // namespace hv::output
