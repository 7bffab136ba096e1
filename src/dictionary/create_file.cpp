/*
 * Builds a slot's empty data file by handing its create structure to the record manager. The name
 * is settled first, then the slot is closed and the user may be asked about an existing file. The
 * structure travels in the slot's record buffer and the path in its key buffer, so both are
 * overwritten here. A successful create is followed by the optional command and a close, whose
 * status replaces that of the create.
 */
#include "dictionary/create_file.h"

#include "dictionary/data_file.h"
#include "dictionary/dictionary_items.h"
#include "dictionary/options.h"
#include "dictionary/post_create.h"
#include "dictionary/record_call.h"
#include "environment/codes.h"
#include "environment/text_ops.h"
#include "platform/ascii.h"
#include "platform/record_codes.h"
#include "screen/message_dialog.h"
#include "screen/print_marked.h"

namespace hv {
namespace {

void RunPostCreateCommand(DataRun& run, const std::string& directory, const std::string& file) {
  const std::string command = TrimText(Trim::kBoth, run.pass.Get(9));
  if (command.empty()) return;
  run.os.shell.RunCommand(PostCreateCommand(command, directory + file));
}

}  // namespace

void CreateDataFile(DataRun& run, int16_t& status, int16_t slot, const std::string& directory,
                    std::string& options) {
  status = status::kOk;
  NormaliseOptions(options);
  Model& m = run.model;
  FileDef& f = m.fileDefs.at(slot);
  std::string base = TrimText(Trim::kBoth, f.name);
  // A name without a "." is kept whole, since find then gives npos. "NOKEYS.OLD" becomes
  // "NOKEYS.DAT" padded to 13 characters.
  base = base.substr(0, base.find('.'));
  f.name = FixedText(base + ".DAT", 13);
  const std::string fileName = TrimText(Trim::kTrailing, f.name);
  std::string& key = m.keyBuffers.at(slot);

  run.channels.Close(slot);
  int16_t length = 0;
  RecordCall(run, op::kClose, status, slot, length, key, 0);

  if (OptionDigit(options, 5) == '0' && run.os.files.Exists(directory + fileName)) {
    run.msg.args[0] = directory;
    run.msg.args[1] = fileName;
    run.msg.lastStatus = status;
    int16_t number = 123;
    std::string reply;
    ShowMessage(run, number, reply, 1, "N");
    if (AsciiUpper(reply) != "C") {
      status = 1;  // declined: nothing created (any status but 0 says so)
      run.channels.Close(slot);
      return;
    }
  }
  if (OptionDigit(options, 2) == '1')
    PrintMarked(run, 24, 1,
                markup::kClearWorkArea + "Creating " + f.name + ", one moment please....");

  std::string structure = m.fileSpecs.at(slot);
  // A negative lastSegment adds nothing, leaving the file specification alone for a file without
  // keys.
  for (int s = 0; s <= f.lastSegment; ++s) structure += m.keySegSpecs.at(slot, s);
  HoldSlotChannel(run, slot, static_cast<int>(structure.size()));
  m.recordBuffers.at(slot) = structure;
  key = directory + f.name + '\0';
  const int16_t structureLength = static_cast<int16_t>(structure.size());
  // Set again because the close above was given the same length variable.
  length = structureLength;
  RecordCall(run, op::kCreate, status, slot, length, key, 0);
  if (status != status::kOk) {
    run.msg.args[0] = f.name;
    run.msg.args[1] = NumberText(op::kCreate);
    run.msg.args[2] = NumberText(status);
    run.msg.lastStatus = status;
    ShowMessage(run, 102);
  } else if (run.values.lockBias != 0) {
    RunPostCreateCommand(run, directory, fileName);
  }
  run.channels.Close(slot);
  if (status == status::kOk) {
    length = structureLength;
    RecordCall(run, op::kClose, status, slot, length, key, 0);
  }
  // This report also follows a failed create, after message 102.
  if (OptionDigit(options, 5) == '0') {
    run.msg.args[0] = directory;
    run.msg.args[1] = f.name;
    ShowMessage(run, 125);
  }
}

}  // namespace hv
