/*
 * Reads a definition in one forward pass over the slot's channel: skip to a matching header, apply
 * the lines after it, then build the file specification and size the value tables. ReaderState
 * carries the line, its count and the items from step to step, so that a failure can be reported
 * with its place. Failures travel as exceptions and become false at the entry point.
 */
#include "dictionary/dictionary_reader.h"

#include <new>

#include "dictionary/dictionary_statements.h"
#include "platform/ascii.h"

namespace hv {
namespace {

constexpr const char* kHeader = "DEFINE FILE NAME";

bool IsHeader(const std::string& line) { return line.find(kHeader) != std::string::npos; }

// Reads up to the first definition whose name occurs in the sought name;
// false at the end of the dictionary.
bool FindDefinition(DataRun& run, ReaderState& st, const std::string& fileName) {
  const std::string sought = AsciiUpper(fileName);
  std::string line;
  while (!run.env.channels.AtEnd(st.slot)) {
    run.env.channels.ReadLine(st.slot, line);
    ++st.lineCount;
    if (!IsHeader(line)) continue;
    SplitLineItems(line, st.items);
    // The definition's name is sought inside the wanted one, so METERS matches "METERS.DAT". A
    // shorter name earlier in the dictionary, such as METER, would match first.
    if (sought.find(AsciiUpper(st.items[1])) != std::string::npos) {
      run.model.fileDefs.at(st.slot).name = FixedText(st.items[1], 13);
      return true;
    }
  }
  return false;
}

void ParseDefinition(DataRun& run, ReaderState& st) {
  // A text without the header words lets the loop start; a header line here would end it before
  // the first read.
  st.line = "Reset";
  while (!run.env.channels.AtEnd(st.slot) && !IsHeader(st.line)) {
    ++st.lineCount;
    run.env.channels.ReadLine(st.slot, st.line);
    if (!IsHeader(st.line)) ApplyStatement(run, st);
  }
}

void BuildFileSpec(DataRun& run, int16_t slot) {
  const FileDef& f = run.model.fileDefs.at(slot);
  std::string& spec = run.model.fileSpecs.at(slot);
  // Bytes not set below stay zero.
  spec.assign(kSpecLength, '\0');
  PutInt16(spec, 0, f.definedRecLen);
  PutInt16(spec, 2, f.pageSize);
  PutInt16(spec, 4, f.keyCount);
  PutInt16(spec, 10, f.fileFlags);
  PutInt16(spec, 14, f.allocPages);
}

void Finish(DataRun& run, int16_t slot) {
  run.env.channels.Close(slot);
  Model& m = run.model;
  // The tables must be sized before the character values are filled with blanks to their field's
  // length.
  SizeValueTables(m);
  const FileDef& f = m.fileDefs.at(slot);
  for (int16_t k = 0; k <= f.lastField; ++k) {
    const FieldDef& field = m.fieldDefs.at(slot, k);
    if (field.dataType == 'C') m.charValues.at(slot, field.slot).assign(field.length, ' ');
  }
}

void Read(DataRun& run, ReaderState& st, const std::string& dictionaryName,
          const std::string& fileName) {
  run.env.channels.Close(st.slot);
  const int opened = run.env.channels.Open(st.slot, dictionaryName, ChannelMode::kInput);
  if (opened != 0) RaiseError(opened);
  FileDef& f = run.model.fileDefs.at(st.slot);
  f.definedRecLen = 0;
  f.keyCount = 0;
  f.keyLength = 0;
  // With -1 a definition without keys gives a create no segments to add.
  f.lastSegment = -1;
  if (!FindDefinition(run, st, fileName)) {
    run.env.channels.Close(st.slot);
    st.report.DefinitionMissing(fileName);
    RaiseError(err::kDefinitionError);
  }
  ParseDefinition(run, st);
  BuildFileSpec(run, st.slot);
  Finish(run, st.slot);
}

// The reader's own handler: every failure ends here.
void Handle(const ReaderState& st, const ReadOptions& options, int number) {
  if (options.reportFailure)
    st.report.DefinitionFailed({st.refusal, st.lineCount, st.line, number});
}

}  // namespace

bool ReadDictionary(DataRun& run, DictionaryReport& report, int16_t slot,
                    const std::string& dictionaryName, const std::string& fileName,
                    const ReadOptions& options) {
  // Declared outside the try so that the handlers can still read the line and count.
  ReaderState st(report);
  st.slot = slot;
  try {
    report.ReadBegins(fileName, options);
    Read(run, st, dictionaryName, fileName);
    return true;
  } catch (const FatalError& e) {
    Handle(st, options, e.number());
  } catch (const std::bad_alloc&) {
    Handle(st, options, err::kOutOfMemory);
  }
  return false;
}

}  // namespace hv
