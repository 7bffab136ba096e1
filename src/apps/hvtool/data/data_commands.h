// hvtool's data commands: create, load and dump of data files, each
// returning its exit code (0 done, 1 failed) and writing what it did to out
// and what went wrong to err.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace hv::tool {

// An empty data file FILE from definition NAME of dictionary DICT.
// recordLength 0: the defined record length. passthru: the suite's passthru
// file (empty: HVPASS beside the dictionary, when it is there).
int RunCreate(const std::string& dict, const std::string& name, const std::string& file,
              int recordLength, std::ostream& out, std::ostream& err,
              const std::string& passthru = "");

// Inserts the records of input (named inputName in messages) into FILE,
// creating it when missing. format "tsv" (the export's text) or "hex". All
// or nothing: on a bad line FILE is left as it was. showProgress: a
// progress bar on standard error.
int RunLoad(const std::string& dict, const std::string& name, const std::string& file,
            const std::string& format, int recordLength, std::istream& input,
            const std::string& inputName, std::ostream& out, std::ostream& err,
            const std::string& passthru = "", bool showProgress = false);

// How dump shows records: with a dictionary, field by field (names and
// values) by the definition (default: the file's base name in upper case);
// without one, as bytes. limit: at most that many records (0 all).
struct DumpDecoding {
  std::string dictionary;
  std::string definition;
  std::string passthru;
  int64_t limit = 0;
};

// The statistics of FILE and its records in the order of key keyNumber,
// decoded, printable or in hexadecimal.
int RunDump(const std::string& file, int keyNumber, bool hex, std::ostream& out, std::ostream& err,
            const DumpDecoding& decoding = {});

}  // namespace hv::tool
