#include "export/line_builder.h"

#include <cstring>
#include <string_view>

#include "export/file_notes.h"
#include "platform/ascii.h"

namespace hv {

namespace {

bool IsNumericType(char type) {
  switch (type) {
    case 'N':
    case 'S':
    case 'I':
    case 'L':
    case '$':
      return true;
    default:
      return false;
  }
}

// A character that becomes a blank in the text file: CR and LF are made
// blanks before the outer blanks are removed, so they go at the ends too.
bool BlankInText(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// Appends a character value with its line breaks flattened and its outer
// blanks removed.
void AppendCharColumn(const std::string& value, std::string& line) {
  size_t first = 0;
  size_t end = value.size();
  while (first < end && BlankInText(value[first])) ++first;
  while (end > first && BlankInText(value[end - 1])) --end;
  const size_t start = line.size();
  line.append(value, first, end - first);
  // Most values hold no line break: look for one before walking the text.
  const char* text = line.data() + start;
  const size_t length = end - first;
  if (std::memchr(text, '\r', length) == nullptr && std::memchr(text, '\n', length) == nullptr)
    return;
  for (size_t i = start; i < line.size(); ++i) {
    if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
  }
}

}  // namespace

void BuildHeaderLine(const DataRun& run, int16_t slot, std::string& line) {
  line.clear();
  const Model& model = run.model;
  const int16_t last = model.fileDefs.at(slot).lastField;
  for (int16_t f = 0; f <= last; ++f) {
    const std::string& name = model.fieldDefs.at(slot, f).name;
    size_t end = name.size();
    while (end > 0 && name[end - 1] == ' ') --end;
    for (size_t i = 0; i < end; ++i) {
      const char c = name[i];
      line.push_back(AsciiUpper(c));
    }
    line.push_back(run.values.exportSeparator);
  }
}

void BuildDataLine(DataRun& run, int16_t slot, LineBuilder& builder) {
  std::string& line = builder.line;
  line.clear();
  Model& model = run.model;
  const int16_t last = model.fileDefs.at(slot).lastField;
  const int16_t blankZero = run.values.sharedBlankZero ? 1 : 0;
  for (int16_t f = 0; f <= last; ++f) {
    const FieldDef& field = model.fieldDefs.at(slot, f);
    const char type = field.dataType;
    if (IsNumericType(type)) {
      double d = 0;
      float s = 0;
      int16_t i = 0;
      int32_t l = 0;
      int64_t c = 0;
      switch (type) {
        case 'N':
          d = model.doubleValues.at(slot, field.slot);
          break;
        case 'S':
          s = model.singleValues.at(slot, field.slot);
          break;
        case 'I':
          i = model.intValues.at(slot, field.slot);
          break;
        case 'L':
          l = model.longValues.at(slot, field.slot);
          break;
        default:
          c = model.currencyValues.at(slot, field.slot);
          break;
      }
      if (builder.pictures.size() <= static_cast<size_t>(f))
        builder.pictures.resize(static_cast<size_t>(f) + 1);
      PreparedPicture& picture = builder.pictures[f];
      if (picture.text != field.picture) PreparePicture(field.picture, picture);
      const std::string_view letter(&field.dataType, 1);
      const NumberReport report =
          AppendNumberText(1, blankZero, letter, picture, d, s, i, l, c, line);
      if (report.problem != NumberProblem::kNone) {
        ShowNumberReport(run, report, letter, picture.text, line);
        if (report.problem == NumberProblem::kTooShort)
          ReportTooShortPlace(run, slot, builder.dataPath, builder.record, f);
      }
    } else if (type == 'C' || (field.slot >= 0 && field.slot <= model.charValues.bound())) {
      AppendCharColumn(model.charValues.at(slot, field.slot), line);
    }
    // An unlisted type letter raised no value-slot maximum, so its slot may
    // lie beyond the character values: nothing was ever held there, and the
    // column is empty.
    line.push_back(run.values.exportSeparator);
  }
}

}  // namespace hv
