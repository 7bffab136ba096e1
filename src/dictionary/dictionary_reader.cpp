/*
 * Streams the dictionary through the slot's channel: finds the matching header, applies the lines
 * up to the next header, builds the file specification, then closes the channel and sizes the
 * value tables. ReaderState carries the slot, line and line count through these steps, so the
 * handler can report where reading stopped. FatalError and bad_alloc end as errorFlag -1.
 */
#include "dictionary/dictionary_reader.h"

#include <new>

#include "dictionary/dictionary_statements.h"
#include "dictionary/options.h"
#include "dictionary/reader_progress.h"
#include "platform/ascii.h"
#include "screen/message_dialog.h"

namespace hv {
namespace {

constexpr const char* kHeader = "DEFINE FILE NAME";

bool IsHeader(const std::string& line) { return line.find(kHeader) != std::string::npos; }

// Reads up to the first definition whose name occurs in the sought name;
// false at the end of the dictionary.
bool FindDefinition(DataRun& run, ReaderState& st, const std::string& fileName) {
  const std::string sought = AsciiUpper(fileName);
  std::string line;
  while (!run.channels.AtEnd(st.slot)) {
    run.channels.ReadLine(st.slot, line);
    ++st.lineCount;
    if (!IsHeader(line)) continue;
    SplitLineItems(line, st.items);
    // An empty definition name is found at position 0 of any sought name, so it matches
    // everything.
    if (sought.find(AsciiUpper(st.items[1])) != std::string::npos) {
      run.model.fileDefs.at(st.slot).name = FixedText(st.items[1], 13);
      return true;
    }
  }
  return false;
}

void ParseDefinition(DataRun& run, ReaderState& st) {
  // A text that is no header, so that the loop's test lets the first line be read.
  st.line = "Reset";
  while (!run.channels.AtEnd(st.slot) && !IsHeader(st.line)) {
    // Counted before the read, so a failure in this line is reported with its own number.
    ++st.lineCount;
    run.channels.ReadLine(st.slot, st.line);
    if (!IsHeader(st.line)) ApplyStatement(run, st);
  }
}

// Must follow the last statement, because the record length and key count are running totals until
// then.
void BuildFileSpec(DataRun& run, int16_t slot) {
  const FileDef& f = run.model.fileDefs.at(slot);
  std::string& spec = run.model.fileSpecs.at(slot);
  spec.assign(kSpecLength, '\0');
  PutInt16(spec, 0, f.definedRecLen);
  PutInt16(spec, 2, f.pageSize);
  PutInt16(spec, 4, f.keyCount);
  PutInt16(spec, 10, f.fileFlags);
  PutInt16(spec, 14, f.allocPages);
}

void Finish(DataRun& run, int16_t slot) {
  run.channels.Close(slot);
  Model& m = run.model;
  // Sizing comes before the loop, which indexes the character table by each field's value slot.
  SizeValueTables(m);
  const FileDef& f = m.fileDefs.at(slot);
  for (int16_t k = 0; k <= f.lastField; ++k) {
    const FieldDef& field = m.fieldDefs.at(slot, k);
    if (field.dataType == 'C') m.charValues.at(slot, field.slot).assign(field.length, ' ');
  }
}

void Read(DataRun& run, int16_t& errorFlag, ReaderState& st, const std::string& dictionaryName,
          const std::string& fileName) {
  // The channel may still be open from an earlier read that stopped on an error.
  run.channels.Close(st.slot);
  const int opened = run.channels.Open(st.slot, dictionaryName, ChannelMode::kInput);
  if (opened != 0) RaiseError(opened);
  FileDef& f = run.model.fileDefs.at(st.slot);
  // The statements add to these totals, so they restart with each read; -1 makes the first segment
  // number 0. What no statement sets keeps its earlier value.
  f.definedRecLen = 0;
  f.keyCount = 0;
  f.keyLength = 0;
  f.lastSegment = -1;
  errorFlag = 0;
  if (!FindDefinition(run, st, fileName)) {
    run.channels.Close(st.slot);
    errorFlag = -1;
    run.msg.args[0] = fileName;
    // The filter silences only message 111; the error below is raised either way.
    if (run.values.messageFilter.find("NO-111") == std::string::npos) ShowMessage(run, 111);
    RaiseError(err::kDefinitionError);
  }
  ParseDefinition(run, st);
  BuildFileSpec(run, st.slot);
  Finish(run, st.slot);
  errorFlag = 0;
}

// The reader's own handler: every failure ends here.
void Handle(DataRun& run, int16_t& errorFlag, const ReaderState& st, const std::string& options,
            int number) {
  // Set before the option test, so a silenced failure still reaches the caller.
  errorFlag = -1;
  if (OptionDigit(options, 3) == '2') return;
  run.msg.args[0] = st.refusal;
  run.msg.args[1] = "Line Count: " + NumberText(st.lineCount);
  run.msg.args[2] = st.line;
  run.msg.args[3] = run.values.errorContext;
  run.msg.args[4] = "Error#:" + NumberText(number);
  ShowMessage(run, 126);
}

}  // namespace

void ReadDictionary(DataRun& run, int16_t& errorFlag, int16_t slot,
                    const std::string& dictionaryName, const std::string& fileName,
                    std::string& options) {
  ReaderState st;
  st.slot = slot;
  try {
    NormaliseOptions(options);
    ShowReaderProgress(run, options, fileName);
    Read(run, errorFlag, st, dictionaryName, fileName);
  } catch (const FatalError& e) {
    Handle(run, errorFlag, st, options, e.number());
  } catch (const std::bad_alloc&) {
    Handle(run, errorFlag, st, options, err::kOutOfMemory);
  }
}

}  // namespace hv
