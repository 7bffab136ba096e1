// `hvtool demo`: a complete sample suite in a directory.
//
// The suite's files come from the copies built into hvtool (the passthru
// file, printer driver, colour file and dictionary of samples/demo, and the
// message file compiled from the bundled message texts). The fifteen data
// files go into the data directory the passthru file names (parameter 6,
// taken relative to the suite's directory), each created from its
// definition with the program's own dictionary reader and filled through the
// record engine in one transaction with `records` records made by the demo
// record makers: the same scale and seed give the same records. Data files
// are made by up to `jobs` threads at once, each with its own record engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/hvtool/demo/demo_facts.h"

namespace hv::tool {

inline constexpr int64_t kMaxDemoRecords = 1000000;

struct DemoSuiteOptions {
  std::string dir;  // the suite's directory; made when missing
  DemoScale scale;
  std::vector<std::string> only;  // base names of the data files to make; empty: all
  size_t jobs = 1;                // data files made at the same time
  // Told now and then (from the workers, one call at a time) how many more
  // records have been made.
  std::function<void(int64_t records)> onRecords;
};

struct DemoFileDone {
  std::string path;
  int64_t records = 0;
  double seconds = 0;
};

// Writes the suite; onFile is told of every data file when it is complete
// (one call at a time, in the order the files are done). False with `error`
// when something cannot be written: a data file that could not be filled
// is then left out (removed), the others stay.
bool WriteDemoSuite(const DemoSuiteOptions& options,
                    const std::function<void(const DemoFileDone&)>& onFile, std::string& error);

// The data directory of the suite in dir ("DIR/DATA/"), from its passthru
// file; empty with `error` when the passthru file cannot be read.
std::string DemoDataDirectory(const std::string& dir, std::string& error);

}  // namespace hv::tool
