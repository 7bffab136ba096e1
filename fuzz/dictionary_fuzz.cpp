// The dictionary reader over arbitrary dictionaries, and what the export
// then makes of a record with the definition it read: the record decoded
// field by field, the key shown as text, the header and data lines.
//
// Input: the sought file name up to the first line end, a byte (bits 0-1:
// the key number; bit 2: option digit 3 "2", no closing message), then the
// dictionary up to a line "@RECORD", and the record's bytes after it.
// The reader reports every failure itself; a data line may refuse an
// unusable picture with error 5, or a field of an unlisted type letter whose
// value slot has no character value with error 9; nothing else may escape.

#include "apps/hvexport/dictionary_messages.h"
#include "apps/hvexport/line_builder.h"
#include "dictionary/dictionary_reader.h"
#include "fuzz/fuzz_support.h"
#include "records/field_decoding.h"

namespace {

// Whether a field of a letter outside the data types names a value slot
// beyond the character values: such a field keeps its definition (message
// 108) and its column is then run-time error 9.
bool UnlistedBeyondTable(const hv::Model& m) {
  for (int16_t k = 0; k <= m.fileDefs.at(1).lastField; ++k) {
    const hv::FieldDef& f = m.fieldDefs.at(1, k);
    if (std::string_view("CNSIL$").find(f.dataType) == std::string_view::npos &&
        f.slot > m.charValues.bound())
      return true;
  }
  return false;
}

void UseRecord(hv::DataRun& run, hv::ScreenRun& screen, std::string_view record) {
  hv::Model& m = run.model;
  hv::FileDef& file = m.fileDefs.at(1);
  const size_t length = std::min<size_t>(record.size(), 32767);
  file.recLen = static_cast<int16_t>(length);
  m.recordBuffers.at(1).assign(record.substr(0, length));
  hv::UnpackRecord(run, 1);
  hv::KeyToText(run, m.recordBuffers.at(1).substr(0, static_cast<size_t>(file.keyLength)), 1);
  std::string header;
  hv::BuildHeaderLine(run, 1, header);
  hv::LineBuilder builder;
  try {
    hv::BuildDataLine(run, screen, 1, builder);
  } catch (const hv::FatalError& e) {
    if (e.number() == hv::err::kSubscriptRange && UnlistedBeyondTable(m)) return;
    hv::fuzz::ExpectError(e, hv::err::kInvalidArgument);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hv::fuzz::InputCursor in(data, size);
  const std::string name = in.TextUntil('\n');
  const uint8_t flags = in.Byte();
  const std::string_view rest = in.Rest();
  constexpr std::string_view kMark = "\n@RECORD\n";
  const size_t mark = rest.find(kMark);
  const std::string path = hv::fuzz::WriteScratch("HV6CRET.FYL", rest.substr(0, mark));
  const std::string_view record =
      mark == std::string_view::npos ? std::string_view() : rest.substr(mark + kMark.size());

  hv::fuzz::FuzzPlatform fp;
  hv::RunEnv env(fp.platform);
  hv::ScreenRun screen(env);
  hv::DataRun run(env);
  screen.msg.helpFileName = "HVHELP.DAT";
  // Parameters for the lengths that name one (PT$(p)[d]).
  run.env.pass.first = 0;
  run.env.pass.last = 9;
  run.env.pass.values.assign(30, "");
  const char* params[] = {"12", "0", "x", "-5", "40000", "2.5"};
  for (int p = 0; p < 6; ++p) run.env.pass.At(p) = params[p];
  hv::CreateModel(run.model, 1);
  run.model.fileDefs.at(1).keyNumber = static_cast<int16_t>(flags & 3);
  hv::ReadOptions options;
  options.reportFailure = (flags & 4) == 0;
  hv::DictionaryMessages messages(screen);
  if (hv::ReadDictionary(run, messages, 1, path, name, options)) UseRecord(run, screen, record);
  return 0;
}
