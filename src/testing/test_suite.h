// For tests only: a suite directory made by hand. The passthru file, printer
// driver and colours come from samples/demo (the data directory is DATA/);
// the dictionary is the test's own, the message file HVHELP.DAT holds the
// messages an export may show, each line naming its arguments; data files are created from it with
// the program's own dictionary reader and create operation, and filled through the record engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/fakes.h"

namespace hv::testing {

// The bytes of record fields, little-endian as the record holds them.
std::string Chars(const std::string& text, size_t length);  // blank-padded or cut
std::string Int16(int16_t value);
std::string Int32(int32_t value);
std::string Currency(int64_t tenThousandths);
std::string Single(float value);
std::string Double(double value);

class TestSuite {
 public:
  explicit TestSuite(const std::string& dictionary);

  // The suite directory and its data directory, both ending in "/".
  const std::string& dir() const { return dir_.path(); }
  std::string dataDir() const { return dir_.path() + "DATA/"; }

  // Creates DATA/<name>.DAT from the dictionary's definition `name` and
  // inserts the records, each the whole record's bytes. Throws
  // std::runtime_error when any step fails.
  void MakeDataFile(const std::string& name, const std::vector<std::string>& records);

  std::string Write(const std::string& relative, const std::string& bytes) const {
    return dir_.Write(relative, bytes);
  }
  std::string Read(const std::string& relative) const { return dir_.Read(relative); }
  bool Exists(const std::string& relative) const;

 private:
  TempDir dir_;
};

}  // namespace hv::testing
