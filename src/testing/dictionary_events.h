// For tests only: a dictionary report that keeps every event as one line of
// text, in order, so that a test can check "the open of METERS.DAT failed
// with status 46" without a screen or a message file. The replace question
// is answered with `replace`.
#pragma once

#include <string>
#include <vector>

#include "dictionary/dictionary_report.h"

namespace hv::testing {

class DictionaryEvents final : public DictionaryReport {
 public:
  std::vector<std::string> lines;
  bool replace = false;
  // The status passed with the last replace question.
  int16_t replaceStatus = -1;

  void ReadBegins(const std::string& fileName, const ReadOptions& options) override {
    if (options.drawHeader) Add("header");
    if (options.showProgress) Add("reading " + fileName);
  }
  void DefinitionMissing(const std::string& fileName) override { Add("missing " + fileName); }
  void FieldMissing(const std::string& fileName, const std::string& fieldName) override {
    Add("no field [" + fieldName + "] in [" + fileName + "]");
  }
  void FieldOutOfOrder(int line, bool beyondLast) override {
    Add((beyondLast ? "field beyond the last at line " : "field out of order at line ") +
        std::to_string(line));
  }
  void UnlistedType(char letter, const std::string& operation) override {
    Add(std::string("unlisted type ") + letter + " in " + operation);
  }
  void DefinitionFailed(const DefinitionFault& fault) override {
    faults.push_back(fault);
    Add("failed: error " + std::to_string(fault.errorNumber));
  }
  void OpenBegins(const std::string& directory, const std::string& fileName) override {
    Add("opening " + directory + fileName);
  }
  void OpenFailed(const std::string& fileName, int16_t status,
                  const std::string& directory) override {
    Add("open failed: [" + fileName + "] status " + std::to_string(status) + " in " + directory);
  }
  void StatFailed(const std::string& queryWord, const std::string& fileName,
                  int16_t status) override {
    Add("stat failed: " + queryWord + " [" + fileName + "] status " + std::to_string(status));
  }
  bool ReplaceExisting(const std::string& directory, const std::string& fileName,
                       int16_t status) override {
    replaceStatus = status;
    Add("replace? " + directory + fileName);
    return replace;
  }
  void CreateBegins(const std::string& fileName) override { Add("creating [" + fileName + "]"); }
  void CreateFailed(const std::string& fileName, int16_t status) override {
    Add("create failed: [" + fileName + "] status " + std::to_string(status));
  }
  void CreateEnded(const std::string& directory, const std::string& fileName) override {
    Add("create ended: " + directory + "[" + fileName + "]");
  }

  // The reader's closing reports, with what they carried.
  std::vector<DefinitionFault> faults;

 private:
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

}  // namespace hv::testing
