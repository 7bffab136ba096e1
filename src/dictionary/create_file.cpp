/*
 * Turns one slot's definition into a file on disk by way of the record manager. The slot's own
 * buffers carry the request, the key buffer the path and the record buffer the create structure,
 * so both are overwritten. A close comes first, the slot's channel is then held for the create,
 * and it is closed again on both returns.
 */
#include "dictionary/create_file.h"

#include "dictionary/data_file.h"
#include "dictionary/dictionary_items.h"
#include "dictionary/post_create.h"
#include "dictionary/record_call.h"
#include "environment/text_ops.h"
#include "platform/record_codes.h"

namespace hv {
namespace {

void RunPostCreateCommand(DataRun& run, const std::string& directory, const std::string& file) {
  const std::string command = TrimText(Trim::kBoth, run.env.pass.CreateCommand());
  if (command.empty()) return;
  run.env.os.shell.RunCommand(PostCreateCommand(command, directory + file));
}

}  // namespace

int16_t CreateDataFile(DataRun& run, DictionaryReport& report, int16_t slot,
                       const std::string& directory, const CreateOptions& options) {
  Model& m = run.model;
  FileDef& f = m.fileDefs.at(slot);
  std::string base = TrimText(Trim::kBoth, f.name);
  // With no "." find gives npos and substr keeps the whole name; "NOKEYS.OLD" is cut to "NOKEYS".
  base = base.substr(0, base.find('.'));
  f.name = FixedText(base + ".DAT", 13);
  const std::string fileName = TrimText(Trim::kTrailing, f.name);
  std::string& key = m.keyBuffers.at(slot);

  run.env.channels.Close(slot);
  int16_t length = 0;
  int16_t status = RecordCall(run, op::kClose, slot, length, key, 0);

  if (options.confirmReplace && run.env.os.files.Exists(directory + fileName) &&
      !report.ReplaceExisting(directory, fileName, status)) {
    run.env.channels.Close(slot);
    return 1;  // declined: nothing created (any status but 0 says so)
  }
  if (options.showProgress) report.CreateBegins(f.name);

  std::string structure = m.fileSpecs.at(slot);
  // lastSegment is -1 for a file without keys, so the structure is then the 16-byte file
  // specification alone.
  for (int s = 0; s <= f.lastSegment; ++s) structure += m.keySegSpecs.at(slot, s);
  HoldSlotChannel(run, slot, static_cast<int>(structure.size()));
  m.recordBuffers.at(slot) = structure;
  key = directory + f.name + '\0';
  const int16_t structureLength = static_cast<int16_t>(structure.size());
  length = structureLength;
  status = RecordCall(run, op::kCreate, slot, length, key, 0);
  if (status != status::kOk) {
    report.CreateFailed(f.name, status);
  } else if (run.env.values.lockBias != 0) {
    RunPostCreateCommand(run, directory, fileName);
  }
  run.env.channels.Close(slot);
  if (status == status::kOk) {
    length = structureLength;
    // The close's status replaces the create's 0; a failed create skips this and returns its own
    // status.
    status = RecordCall(run, op::kClose, slot, length, key, 0);
  }
  if (options.confirmReplace) report.CreateEnded(directory, f.name);
  return status;
}

}  // namespace hv
