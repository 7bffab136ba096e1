// What the dictionary layer tells the program that uses it, one call per
// event, while it reads a definition and opens or creates a data file.
//
// The dictionary draws nothing and knows no message numbers: each program
// implements this interface, hvexport with its numbered messages and its
// progress line, hvtool with plain lines of its own. Statuses are the record
// manager's; names and directories are passed as the dictionary holds them
// (a file name blank-padded to 13, a field name to 15).
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/options.h"

namespace hv {

// Why the dictionary reader gave up on a definition.
struct DefinitionFault {
  std::string refusal;  // why a definition the reader cannot use was refused, or empty
  int lineCount = 0;    // number of the last dictionary line read
  std::string line;     // that line ("Reset" before the first of a definition)
  int errorNumber = 0;  // the run-time error that ended the read (201: the reader's own)
};

class DictionaryReport {
 public:
  virtual ~DictionaryReport() = default;

  // The reader begins to look for fileName's definition (every read, with
  // its options: the header and progress they ask for are the program's).
  virtual void ReadBegins(const std::string& fileName, const ReadOptions& options) = 0;
  // No definition in the dictionary names fileName.
  virtual void DefinitionMissing(const std::string& fileName) = 0;
  // A key segment names a field that the definition of fileName lacks.
  virtual void FieldMissing(const std::string& fileName, const std::string& fieldName) = 0;
  // The field line read at line is not the next field number (beyondLast
  // false) or lies beyond the definition's number of fields (true).
  virtual void FieldOutOfOrder(int line, bool beyondLast) = 0;
  // A data type letter outside the table, met by operation ("MaxDataTypes",
  // "KeyType%"); the read goes on.
  virtual void UnlistedType(char letter, const std::string& operation) = 0;
  // The read failed (reported unless ReadOptions::reportFailure is false).
  virtual void DefinitionFailed(const DefinitionFault& fault) = 0;

  // An open begins, with progress asked for: directory + fileName.
  virtual void OpenBegins(const std::string& directory, const std::string& fileName) = 0;
  // The open of directory + fileName failed with status.
  virtual void OpenFailed(const std::string& fileName, int16_t status,
                          const std::string& directory) = 0;
  // The file statistics asked for by queryWord could not be had.
  virtual void StatFailed(const std::string& queryWord, const std::string& fileName,
                          int16_t status) = 0;

  // Whether directory + fileName, which exists, is to be replaced by a new
  // empty file; status is that of the close before it.
  virtual bool ReplaceExisting(const std::string& directory, const std::string& fileName,
                               int16_t status) = 0;
  // A create begins, with progress asked for.
  virtual void CreateBegins(const std::string& fileName) = 0;
  // The create of fileName failed with status.
  virtual void CreateFailed(const std::string& fileName, int16_t status) = 0;
  // A create with a confirmed replace has ended (whatever its outcome).
  virtual void CreateEnded(const std::string& directory, const std::string& fileName) = 0;
};

}  // namespace hv
