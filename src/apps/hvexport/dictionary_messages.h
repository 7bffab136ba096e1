// hvexport's side of the dictionary's reports: each event shown as the
// program's numbered message (with the status kept for the error report
// where the message reports a record-manager failure), and the progress of
// a read, an open or a create on line 24.
//
//   DefinitionMissing 111 (unless the message filter holds "NO-111")
//   FieldMissing 107, FieldOutOfOrder 112 / 113, UnlistedType 108,
//   DefinitionFailed 126, OpenFailed 109, StatFailed 121,
//   ReplaceExisting 123 ("C" replaces), CreateFailed 102, CreateEnded 125.
#pragma once

#include "dictionary/dictionary_report.h"
#include "screen/screen_run.h"

namespace hv {

class DictionaryMessages final : public DictionaryReport {
 public:
  explicit DictionaryMessages(ScreenRun& run) : run_(run) {}

  void ReadBegins(const std::string& fileName, const ReadOptions& options) override;
  void DefinitionMissing(const std::string& fileName) override;
  void FieldMissing(const std::string& fileName, const std::string& fieldName) override;
  void FieldOutOfOrder(int line, bool beyondLast) override;
  void UnlistedType(char letter, const std::string& operation) override;
  void DefinitionFailed(const DefinitionFault& fault) override;
  void OpenBegins(const std::string& directory, const std::string& fileName) override;
  void OpenFailed(const std::string& fileName, int16_t status,
                  const std::string& directory) override;
  void StatFailed(const std::string& queryWord, const std::string& fileName,
                  int16_t status) override;
  bool ReplaceExisting(const std::string& directory, const std::string& fileName,
                       int16_t status) override;
  void CreateBegins(const std::string& fileName) override;
  void CreateFailed(const std::string& fileName, int16_t status) override;
  void CreateEnded(const std::string& directory, const std::string& fileName) override;

 private:
  ScreenRun& run_;
};

}  // namespace hv
