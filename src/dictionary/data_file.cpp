#include "dictionary/data_file.h"

#include "dictionary/create_file.h"
#include "dictionary/options.h"
#include "dictionary/record_call.h"
#include "environment/codes.h"
#include "environment/text_ops.h"
#include "platform/record_codes.h"
#include "screen/message_dialog.h"
#include "screen/print_marked.h"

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
  run.channels.Close(slot);
  const int rc = run.channels.Open(slot, "\\DEV\\NUL", ChannelMode::kRandom, recordLength);
  if (rc != 0) RaiseError(rc);
}

void OpenDataFile(DataRun& run, int16_t& errorFlag, int16_t slot, std::string& directory,
                  std::string& options) {
  FileDef& f = run.model.fileDefs.at(slot);
  std::string& key = run.model.keyBuffers.at(slot);
  int creations = 0;
  for (;;) {
    errorFlag = status::kOk;
    HoldSlotChannel(run, slot);
    NormaliseOptions(options);
    if (OptionDigit(options, 2) == '1')
      PrintMarked(run, 24, 1, markup::kClearLine + "Opening file: " + directory + f.name);
    key = directory + f.name + '\0';
    int16_t mode = f.keyNumber;
    if (OptionDigit(options, 4) != '0')
      mode = static_cast<int16_t>(-(OptionDigit(options, 4) - '0'));
    HoldSlotChannel(run, slot);
    run.model.recordBuffers.at(slot).assign(static_cast<size_t>(f.definedRecLen), ' ');
    int16_t length = f.definedRecLen;
    int16_t closeStatus = status::kOk;
    RecordCall(run, op::kClose, closeStatus, slot, length, key, mode);
    length = f.definedRecLen;
    RecordCall(run, op::kOpen, errorFlag, slot, length, key, mode);
    if (errorFlag != status::kFileNotFound || OptionDigit(options, 3) != '3') break;
    CreateDataFile(run, errorFlag, slot, directory, options);
    ++creations;
    if (errorFlag != status::kOk && errorFlag != status::kFileNotOpen) break;
    if (creations >= 2) {
      errorFlag = status::kFileNotFound;  // created twice and still not found: not open
      break;
    }
  }
  if (errorFlag != status::kOk && OptionDigit(options, 3) != '2') {
    run.msg.args[0] = f.name;
    run.msg.args[1] = NumberText(op::kOpen);
    run.msg.args[2] = NumberText(errorFlag);
    run.msg.args[3] = directory;
    run.msg.lastStatus = errorFlag;
    ShowMessage(run, 109);
  }
  if (errorFlag == status::kOk) {
    int16_t statStatus = status::kOk;
    f.recLen = static_cast<int16_t>(FileStat(run, slot, "RecLength", statStatus) & 0xFFFF);
  }
  key.assign(static_cast<size_t>(f.keyLength < 0 ? 0 : f.keyLength), ' ');
  FitToRecordLength(run, slot);
}

void CloseDataFile(DataRun& run, int16_t& status, int16_t slot) {
  int16_t length = 0;
  RecordCall(run, op::kClose, status, slot, length, run.model.keyBuffers.at(slot),
             run.model.fileDefs.at(slot).keyNumber);
}

std::string SalvageAdvice(const std::string& dataPath) {
  const size_t slash = dataPath.find_last_of('/');
  const std::string name = slash == std::string::npos ? dataPath : dataPath.substr(slash + 1);
  return "hvtool salvage " + dataPath + " --output SAVED/" + name + " saves its readable records";
}

}  // namespace hv
