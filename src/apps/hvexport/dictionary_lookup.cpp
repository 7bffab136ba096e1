#include "apps/hvexport/dictionary_lookup.h"

#include "apps/hvexport/dictionary_messages.h"
#include "dictionary/data_file.h"
#include "dictionary/dictionary_reader.h"
#include "platform/record_codes.h"

namespace hv {

std::string BaseName(const std::string& listedName) {
  return listedName.substr(0, listedName.find('.'));
}

void LookUpAndOpen(Run& run, const std::string& listedName) {
  if (listedName.find(".DAT") == std::string::npos) {
    run.status = kNotDataFileName;
    return;
  }
  const std::string base = BaseName(listedName);
  const int16_t slot = kExportSlot;
  CloseDataFile(run.data, slot);
  run.data.model.fileDefs.at(slot).keyNumber = 0;

  DictionaryMessages messages(run.screen);
  // A file the reader could not give is passed over (it has shown its
  // messages) and the scan goes on.
  run.status = ReadDictionary(run.data, messages, slot, kDictionaryName, base, kExportReadOptions)
                   ? status::kOk
                   : int16_t{-1};
  if (run.status != status::kOk) return;

  FileDef& def = run.data.model.fileDefs.at(slot);
  def.pathParam = 6;
  run.data.model.filePaths.at(slot) = run.env.pass.DataDirectory();
  def.name = base + ".DAT";
  def.name.resize(13, ' ');

  run.status =
      OpenDataFile(run.data, messages, slot, run.data.model.filePaths.at(slot), kExportOpenOptions);
  // The report line of 250 keeps an empty ErrorContext (message 109 has
  // named the file); the headless line names it.
  if (run.status != status::kOk) {
    throw FatalError(err::kDataFileOpen, __LINE__)
        .Doing("opening " + run.data.model.filePaths.at(slot) + base + ".DAT");
  }
}

}  // namespace hv
