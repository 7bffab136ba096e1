// The files a salvage writes: the new data file (through the bulk load),
// the records set apart, and the report, each under a temporary name of
// its own beside it (platform/replacement_file.h) until it is complete.
// Nothing is written over an existing file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/hvtool/data/new_engine_file.h"
#include "apps/hvtool/data/salvage_tally.h"
#include "engine/file_layout.h"
#include "platform/replacement_file.h"

namespace hv::tool {

class SalvageOutput {
 public:
  SalvageOutput(std::string destination, SalvageTally& tally);
  ~SalvageOutput();
  SalvageOutput(const SalvageOutput&) = delete;
  SalvageOutput& operator=(const SalvageOutput&) = delete;

  // Creates the new file (temporarily named) for the layout; false with
  // the tally's fatal set when it cannot.
  bool Begin(const engine::FileLayout& layout);
  // One record, named by its place in the damaged file.
  void Add(uint64_t place, const std::string& record);
  // Completes the new file and puts it (and the records set apart) in
  // place; false with the tally's fatal set when it cannot.
  bool Finish();

 private:
  void SetApart(int64_t place, const std::string& record, size_t key);

  bool FlushApart();

  std::string destination_;
  SalvageTally& tally_;
  ReplacementFile newFile_;
  std::unique_ptr<NewEngineFile> file_;
  int16_t refused_ = 0;  // the first insert the load refused
  ReplacementFile apart_;
  std::string apartLines_;  // hexadecimal lines not yet written
  bool apartFailed_ = false;
};

// Writes text to a new file at path (under a temporary name until it is
// complete); false when that fails or path exists.
bool WriteNewFile(const std::string& path, const std::string& text);

}  // namespace hv::tool
