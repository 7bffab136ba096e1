// The statements of a definition, applied one line at a time to the slot
// being read. Internal to the dictionary reader.
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/data_run.h"
#include "dictionary/dictionary_items.h"
#include "dictionary/dictionary_report.h"

namespace hv {

struct ReaderState {
  explicit ReaderState(DictionaryReport& to) : report(to) {}
  DictionaryReport& report;
  int16_t slot = 0;
  int lineCount = 0;  // line number of the last line read
  std::string line;   // the current line ("Reset" before the first)
  int16_t fieldCounter = -1;
  LineItems items;
  std::string refusal;  // why a definition the reader cannot use was refused
};

// Applies the first statement whose keyword the current line contains;
// lines without a keyword are ignored.
void ApplyStatement(DataRun& run, ReaderState& state);

}  // namespace hv
