// hvtool's side of the dictionary's reports: every failure said as one plain
// line of the tool's own ("no definition of NOSUCH in the dictionary
// suite/HV6CRET.FYL"), kept until the command takes them to say what went
// wrong. hvtool shows no progress and asks nothing: a replace is declined.
#pragma once

#include <string>
#include <vector>

#include "dictionary/dictionary_report.h"

namespace hv::tool {

class ToolReport final : public DictionaryReport {
 public:
  // The lines said since the last call.
  std::vector<std::string> Take();

  // The dictionary being read, named when it holds no definition sought.
  std::string dictionary;

  void ReadBegins(const std::string&, const ReadOptions&) override {}
  void DefinitionMissing(const std::string& fileName) override;
  void FieldMissing(const std::string& fileName, const std::string& fieldName) override;
  void FieldOutOfOrder(int line, bool beyondLast) override;
  void UnlistedType(char letter, const std::string& operation) override;
  void DefinitionFailed(const DefinitionFault& fault) override;
  void OpenBegins(const std::string&, const std::string&) override {}
  void OpenFailed(const std::string& fileName, int16_t status,
                  const std::string& directory) override;
  void StatFailed(const std::string& queryWord, const std::string& fileName,
                  int16_t status) override;
  bool ReplaceExisting(const std::string&, const std::string&, int16_t) override { return false; }
  void CreateBegins(const std::string&) override {}
  void CreateFailed(const std::string& fileName, int16_t status) override;
  void CreateEnded(const std::string&, const std::string&) override {}

 private:
  std::vector<std::string> lines_;
};

}  // namespace hv::tool
