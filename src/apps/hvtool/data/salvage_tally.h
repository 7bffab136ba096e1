// What a salvage found, counted as it goes, and the report made of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "genuine/salvage_reader.h"

namespace hv::tool {

using genuine::DamagedPlace;

struct SalvageTally {
  std::string source, destination;
  std::string what;                  // the kind of file
  std::string placeWord = "offset";  // how places in the file are named
  std::vector<std::string> notes;
  bool pagesKnown = false;
  uint64_t pagesRead = 0;
  std::vector<DamagedPlace> skippedPages;
  bool countKnown = false;
  bool countCurrent = false;
  uint64_t claimed = 0;
  uint64_t recovered = 0;  // records in the new file
  std::vector<DamagedPlace> doubtful;
  bool doubtfulKept = false;
  std::vector<DamagedPlace> brokenChains;
  std::vector<DamagedPlace> setApart;
  std::string duplicatesPath;
  std::string fatal;  // why nothing could be salvaged

  // Records found: recovered, set apart, and in doubt when left out.
  uint64_t Found() const;
  int ExitStatus() const;
  std::string Report() const;
};

}  // namespace hv::tool
