/*
 * Turns two findings about a file into text and puts each where the run can show it. The place of
 * a too long number goes to the diagnostics of a headless run, and a record length that differs
 * from the definition's goes to a screen row otherwise. The text makers write nothing themselves,
 * so their wording can be checked without a run.
 */
#include "apps/hvexport/file_notes.h"

#include "apps/hvexport/dictionary_lookup.h"
#include "environment/text_ops.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {
namespace {

constexpr int16_t kFitRow = 13;  // under the file's progress (row 11), free otherwise

}  // namespace

std::string TooShortPlaceLine(const std::string& dataPath, int64_t record,
                              const std::string& fieldName) {
  return "hvexport: " + dataPath + ": record " + std::to_string(record) +
         " in key 0 order, field " + fieldName;
}

void ReportTooShortPlace(DataRun& run, int16_t slot, const std::string& dataPath, int64_t record,
                         int16_t field) {
  if (!run.env.os.headless) return;
  const std::string& name = run.model.fieldDefs.at(slot, field).name;
  const std::string line = TooShortPlaceLine(dataPath, record, TrimText(Trim::kBoth, name));
  run.env.os.diagnostics.WriteLine(line);
}

std::string DefinitionFitText(const std::string& definitionName, int definedLength,
                              int recordLength) {
  // An empty text means the lengths agree, and callers test for that instead of comparing again.
  if (definedLength == recordLength) return {};
  return "definition " + std::string(kDictionaryName) + " " + definitionName + " is " +
         std::to_string(definedLength) + " bytes, the file's records are " +
         std::to_string(recordLength);
}

std::string DefinitionFit(const Run& run, const std::string& listedName) {
  const FileDef& f = run.data.model.fileDefs.at(kExportSlot);
  return DefinitionFitText(BaseName(listedName), f.definedRecLen, f.recLen);
}

void ShowDefinitionFit(Run& run, const std::string& listedName) {
  if (run.env.os.headless) return;
  const int row = run.env.grid.cursorRow, col = run.env.grid.cursorCol;
  // Cleared before the lengths are compared, so a note about the previous file goes even when this
  // one fits.
  ClearToLineEnd(run.env.grid, kFitRow, 1);
  std::string text = DefinitionFit(run, listedName);
  if (!text.empty()) {
    // The text starts in lower case to follow other words on a line; here it stands alone. The
    // test above guarantees a first character.
    text[0] = 'D';
    PrintMarked(run.env, kFitRow, 1, text);
  }
  run.env.grid.cursorRow = row;
  run.env.grid.cursorCol = col;
}

}  // namespace hv
