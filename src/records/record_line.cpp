/*
 * Turns a slot's current values in the model into a line of the text file, and its field names
 * into the header line. AppendDataLine walks the fields in order and sends each by its type letter
 * down the number or the character path, both of which append to the caller's line. The compiled
 * pictures and the events also live with the caller, who passes them in again for the next line.
 */
#include "records/record_line.h"

#include <cstring>

#include "dictionary/data_types.h"
#include "platform/ascii.h"

namespace hv {

namespace {

// A character that becomes a blank in the text file: CR and LF are made
// blanks before the outer blanks are removed, so they go at the ends too.
bool BlankInText(char c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

void AppendCharColumn(const std::string& value, std::string& line) {
  const char* text = value.data();
  size_t first = 0;
  size_t end = value.size();
  while (first < end && BlankInText(text[first])) ++first;
  // A value is mostly padded with blanks: eight at a time first.
  while (end - first >= 8) {
    uint64_t word;
    std::memcpy(&word, text + end - 8, 8);
    // Eight blanks, the same word in either byte order. "AB" with 20 blanks after it goes from 22
    // to 14 to 6 here, and the byte loop takes 6 down to 2. A CR or LF in the word also stops this
    // loop and is left to that one.
    if (word != 0x2020202020202020ull) break;
    end -= 8;
  }
  while (end > first && BlankInText(text[end - 1])) --end;
  const size_t start = line.size();
  const size_t length = end - first;
  line.append(text + first, length);
  // Values are short: one pass over the copy, with no call per value.
  char* copy = line.data() + start;
  // Each CR or LF inside the text becomes one blank, so the length does not change.
  for (size_t i = 0; i < length; ++i) {
    if (copy[i] == '\r' || copy[i] == '\n') copy[i] = ' ';
  }
}

bool IsNumericType(char dataType) {
  switch (dataType) {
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

// A letter outside the first four reads the currency table, so a caller must check IsNumericType
// first. Members not chosen stay zero.
FieldNumber NumberOf(const Model& model, int16_t slot, const FieldDef& field) {
  FieldNumber n;
  switch (field.dataType) {
    case 'N':
      n.d = model.doubleValues.at(slot, field.slot);
      break;
    case 'S':
      n.s = model.singleValues.at(slot, field.slot);
      break;
    case 'I':
      n.i = model.intValues.at(slot, field.slot);
      break;
    case 'L':
      n.l = model.longValues.at(slot, field.slot);
      break;
    default:
      n.c = model.currencyValues.at(slot, field.slot);
      break;
  }
  return n;
}

const std::string* CharValueOf(const Model& model, int16_t slot, const FieldDef& field) {
  // Type C skips this test, so a bad slot of its own reaches at() and raises the error.
  if (field.dataType != 'C' && (field.slot < 0 || field.slot > model.charValues.bound()))
    return nullptr;
  return &model.charValues.at(slot, field.slot);
}

NumberReport AppendNumberColumn(const Model& model, int16_t slot, const FieldDef& field,
                                int16_t blankZero, const PreparedPicture& picture,
                                std::string& out) {
  const FieldNumber n = NumberOf(model, slot, field);
  return AppendNumberText(1, blankZero, std::string_view(&field.dataType, 1), picture, n.d, n.s,
                          n.i, n.l, n.c, out);
}

void AppendColumnName(std::string_view fieldName, std::string& out) {
  size_t end = fieldName.size();
  while (end > 0 && fieldName[end - 1] == ' ') --end;
  for (size_t i = 0; i < end; ++i) out.push_back(AsciiUpper(fieldName[i]));
}

void AppendHeaderLine(const Model& model, int16_t slot, char separator, std::string& line) {
  const int16_t last = model.fileDefs.at(slot).lastField;
  for (int16_t f = 0; f <= last; ++f) {
    AppendColumnName(model.fieldDefs.at(slot, f).name, line);
    line.push_back(separator);
  }
}

void AppendDataLine(const Model& model, int16_t slot, char separator, int16_t blankZero,
                    std::vector<PreparedPicture>& pictures, std::string& line,
                    std::vector<LineEvent>& events) {
  const size_t lineStart = line.size();
  const int16_t last = model.fileDefs.at(slot).lastField;
  for (int16_t f = 0; f <= last; ++f) {
    const FieldDef& field = model.fieldDefs.at(slot, f);
    const char type = field.dataType;
    if (IsNumericType(type)) {
      if (pictures.size() <= static_cast<size_t>(f)) pictures.resize(static_cast<size_t>(f) + 1);
      PreparedPicture& picture = pictures[f];
      // The entry keeps the text it was compiled from, so one vector can serve a definition that
      // changes between calls.
      if (picture.text != field.picture) PreparePicture(field.picture, picture);
      NumberReport report = AppendNumberColumn(model, slot, field, blankZero, picture, line);
      if (report.problem != NumberProblem::kNone) {
        // The report counts from the start of the buffer, the event from the start of this line:
        // with 6 characters already there, 11 becomes 5. The end is taken before the separator
        // goes in.
        report.start -= lineStart;
        events.push_back(LineEvent{f, report, line.size() - lineStart});
      }
    } else if (const std::string* value = CharValueOf(model, slot, field)) {
      AppendCharColumn(*value, line);
    }
    // Written after a null value too, so that later columns keep their place.
    line.push_back(separator);
  }
}

}  // namespace hv
