/*
 * Opens a slot in a loop: hold the channel, close, open, and on a missing file create it and go
 * round again. After a successful open the record length is asked for and the slot fitted to it.
 * The slot's model is changed in place, so recLen, lastField and the record buffer then follow the
 * file rather than the dictionary.
 */
#include "dictionary/data_file.h"

#include "dictionary/create_file.h"
#include "dictionary/record_call.h"
#include "platform/record_codes.h"

namespace hv {
namespace {

// Fits the buffers and the field list to the record length the file has.
void FitToRecordLength(DataRun& run, int16_t slot) {
  FileDef& f = run.model.fileDefs.at(slot);
  std::string& buffer = run.model.recordBuffers.at(slot);
  if (f.recLen > f.definedRecLen) {
    buffer.assign(static_cast<size_t>(f.recLen), ' ');
  } else if (f.recLen < f.definedRecLen) {
    f.lastField = f.definedLastField;
    int t = f.definedRecLen;
    // t is the byte where field i starts; the first field from the end that starts at or before
    // recLen goes, with those after it. With lengths 10, 2, 8, 20 and recLen 19, t is 20, then 12,
    // and lastField becomes 1. With recLen 5 no start is low enough, so the fields and the buffer
    // stay as defined.
    for (int i = f.lastField; i >= 1; --i) {
      t -= run.model.fieldDefs.at(slot, i).length;
      if (f.recLen >= t) {
        f.lastField = static_cast<int16_t>(i - 1);
        buffer.assign(static_cast<size_t>(f.recLen < 0 ? 0 : f.recLen), ' ');
        break;
      }
    }
  }
}

}  // namespace

void HoldSlotChannel(DataRun& run, int16_t slot, int recordLength) {
  run.env.channels.Close(slot);
  const int rc = run.env.channels.Open(slot, "\\DEV\\NUL", ChannelMode::kRandom, recordLength);
  if (rc != 0) RaiseError(rc);
}

int16_t OpenDataFile(DataRun& run, DictionaryReport& report, int16_t slot,
                     const std::string& directory, const OpenOptions& options) {
  FileDef& f = run.model.fileDefs.at(slot);
  std::string& key = run.model.keyBuffers.at(slot);
  int16_t status = status::kOk;
  int creations = 0;
  for (;;) {
    HoldSlotChannel(run, slot);
    if (options.showProgress) report.OpenBegins(directory, f.name);
    key = directory + f.name + '\0';
    const int16_t mode = options.mode == OpenMode::kReadOnly ? op::kOpenReadOnly : f.keyNumber;
    HoldSlotChannel(run, slot);
    // The buffer starts at the defined length because the fit leaves it untouched when the lengths
    // are equal.
    run.model.recordBuffers.at(slot).assign(static_cast<size_t>(f.definedRecLen), ' ');
    int16_t length = f.definedRecLen;
    RecordCall(run, op::kClose, slot, length, key, mode);
    length = f.definedRecLen;
    status = RecordCall(run, op::kOpen, slot, length, key, mode);
    if (status != status::kFileNotFound || !options.createMissing) break;
    status = CreateDataFile(run, report, slot, directory, options.ForCreate());
    ++creations;
    // Status 3 can come from the close after a successful create, so it leads to another open as 0
    // does.
    if (status != status::kOk && status != status::kFileNotOpen) break;
    if (creations >= 2) {
      status = status::kFileNotFound;  // created twice and still not found: not open
      break;
    }
  }
  if (status != status::kOk && options.reportFailure) report.OpenFailed(f.name, status, directory);
  if (status == status::kOk)
    f.recLen = static_cast<int16_t>(FileStat(run, report, slot, "RecLength").value & 0xFFFF);
  key.assign(static_cast<size_t>(f.keyLength < 0 ? 0 : f.keyLength), ' ');
  FitToRecordLength(run, slot);
  return status;
}

int16_t CloseDataFile(DataRun& run, int16_t slot) {
  int16_t length = 0;
  return RecordCall(run, op::kClose, slot, length, run.model.keyBuffers.at(slot),
                    run.model.fileDefs.at(slot).keyNumber);
}

std::string SalvageAdvice(const std::string& dataPath) {
  const size_t slash = dataPath.find_last_of('/');
  const std::string name = slash == std::string::npos ? dataPath : dataPath.substr(slash + 1);
  return "hvtool salvage " + dataPath + " --output SAVED/" + name + " saves its readable records";
}

}  // namespace hv
