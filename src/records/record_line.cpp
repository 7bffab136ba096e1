/*
 * Builds a text-file line from a record's values: numbers through compiled pictures, other values
 * as flattened text, a separator after each column. Two paths lead to the same line.
 * AppendDataLine looks up type, value and picture field by field; RecordLineMaker copies the model
 * in Compile, settles those choices once in PlanColumns, then decodes each record into its copy
 * and runs down the planned columns. Without a plan it falls back to AppendDataLine, so a change
 * to how a column looks has to be made in both loops.
 */
#include "records/record_line.h"

#include <cstring>

#include "dictionary/data_types.h"
#include "platform/ascii.h"
#include "records/field_decoding.h"

namespace hv {

namespace {

// A character that becomes a blank in the text file: CR and LF are made
// blanks before the outer blanks are removed, so they go at the ends too.
bool BlankInText(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// Appends a character value with its line breaks flattened and its outer
// blanks removed.
void AppendCharColumn(const std::string& value, std::string& line) {
  const char* text = value.data();
  size_t first = 0;
  size_t end = value.size();
  while (first < end && BlankInText(text[first])) ++first;
  // A value is mostly padded with blanks: eight at a time first.
  while (end - first >= 8) {
    uint64_t word;
    std::memcpy(&word, text + end - 8, 8);
    // Eight blanks look the same in either byte order, and memcpy allows any alignment. For "AB"
    // and 20 blanks, end goes from 22 to 14 to 6, and the loop below removes the last four.
    if (word != 0x2020202020202020ull) break;
    end -= 8;
  }
  while (end > first && BlankInText(text[end - 1])) --end;
  // Kept as an index, since the append may move the line's buffer; the pointer is taken
  // afterwards.
  const size_t start = line.size();
  const size_t length = end - first;
  line.append(text + first, length);
  // Values are short: one pass over the copy, with no call per value.
  char* copy = line.data() + start;
  // Only breaks inside the text are left by now. Each becomes one blank, so A, CR, LF, B turns
  // into A, two blanks, B, and the length stays the same.
  for (size_t i = 0; i < length; ++i) {
    if (copy[i] == '\r' || copy[i] == '\n') copy[i] = ' ';
  }
}

// The number a planned column reads, as the formatter takes it.
NumberValue NumberValueOf(char type, const double* doubles, const float* singles,
                          const int16_t* ints, const int32_t* longs, const int64_t* currencies,
                          size_t v) {
  // The default stands for '$': PlanColumns makes number columns of the five numeric letters only.
  switch (type) {
    case 'N':
      return NumberValue::Double(doubles[v]);
    case 'S':
      return NumberValue::Single(singles[v]);
    case 'I':
      return NumberValue::Integer(ints[v]);
    case 'L':
      return NumberValue::Long(longs[v]);
    default:
      return NumberValue::Currency(currencies[v]);
  }
}

}  // namespace

// Case matters: a small 'n' is an unlisted letter, and its field is shown as text.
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

// To be called only for a type IsNumericType accepts, because any other letter would end in the
// default and read the currency table.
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
  // bound() is itself a valid slot, hence the plain greater-than. A "C" field skips the test on
  // purpose of the rule that its bad slot raises an error in at() instead of giving an empty
  // column.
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
  // lastField is the last index, not a count: 3 means four columns, and -1 gives an empty header.
  const int16_t last = model.fileDefs.at(slot).lastField;
  for (int16_t f = 0; f <= last; ++f) {
    AppendColumnName(model.fieldDefs.at(slot, f).name, line);
    line.push_back(separator);
  }
}

void AppendDataLine(const Model& model, int16_t slot, char separator, int16_t blankZero,
                    std::vector<PreparedPicture>& pictures, std::string& line,
                    std::vector<LineEvent>& events) {
  // The line may already hold earlier text, so positions in the events are made relative to this
  // point.
  const size_t lineStart = line.size();
  const int16_t last = model.fileDefs.at(slot).lastField;
  for (int16_t f = 0; f <= last; ++f) {
    const FieldDef& field = model.fieldDefs.at(slot, f);
    const char type = field.dataType;
    if (IsNumericType(type)) {
      // Entries go by field number, so text fields leave theirs unused. The resize has to come
      // before the reference below is taken, as it may move the entries.
      if (pictures.size() <= static_cast<size_t>(f)) pictures.resize(static_cast<size_t>(f) + 1);
      PreparedPicture& picture = pictures[f];
      if (picture.text != field.picture) PreparePicture(field.picture, picture);
      NumberReport report = AppendNumberColumn(model, slot, field, blankZero, picture, line);
      if (report.problem != NumberProblem::kNone) {
        // With 100 characters already in the line, a number from 112 up to 120 is reported as 12
        // to 20; the separator is not yet appended and does not count.
        report.start -= lineStart;
        events.push_back(LineEvent{f, report, line.size() - lineStart});
      }
    } else if (const std::string* value = CharValueOf(model, slot, field)) {
      AppendCharColumn(*value, line);
    }
    line.push_back(separator);
  }
}

void RecordLineMaker::Compile(const Model& model, int16_t slot, char separator, bool blankZero) {
  model_ = model;
  slot_ = slot;
  separator_ = separator;
  blankZero_ = blankZero ? 1 : 0;
  pictures_.clear();
  columns_.clear();
  // A decode plan from an earlier Compile belongs to the earlier definition and must not outlive
  // it.
  decoder_ = FieldDecoder();
  planned_ = PlanColumns();
  if (!planned_) {
    // Planning may have stopped half way. AppendDataLine then starts without pictures and compiles
    // each one when it reaches the field.
    pictures_.clear();
    columns_.clear();
  }
}

// Tests in advance what could raise an error while a line is built, and answers false instead of
// raising. The error then comes from AppendDataLine at the column concerned, with the columns
// before it already in the line.
bool RecordLineMaker::PlanColumns() {
  Model& m = model_;
  if (slot_ < 0 || slot_ > m.fileDefs.maxSlot() || m.fieldDefs.row(slot_) == nullptr) return false;
  const int16_t last = m.fileDefs.at(slot_).lastField;
  if (last > m.fieldDefs.bound()) return false;
  // A definition without fields needs no value rows; it is planned with no columns and gives empty
  // lines.
  if (last >= 0 && (m.charValues.row(slot_) == nullptr || m.doubleValues.row(slot_) == nullptr ||
                    m.singleValues.row(slot_) == nullptr || m.intValues.row(slot_) == nullptr ||
                    m.longValues.row(slot_) == nullptr || m.currencyValues.row(slot_) == nullptr))
    return false;
  pictures_.resize(last < 0 ? 0 : static_cast<size_t>(last) + 1);
  for (int16_t f = 0; f <= last; ++f) {
    const FieldDef& field = m.fieldDefs.at(slot_, f);
    Column column;
    column.field = f;
    column.valueSlot = field.slot;
    if (IsNumericType(field.dataType)) {
      if (!ValueSlotInTable(m, field.dataType, slot_, field.slot)) return false;
      try {
        PreparePicture(field.picture, pictures_[static_cast<size_t>(f)]);
      } catch (...) {
        return false;
      }
      column.kind = Column::Kind::kNumber;
      column.type = field.dataType;
    } else if (ValueSlotInTable(m, 'C', slot_, field.slot)) {
      column.kind = Column::Kind::kChars;
    } else if (field.dataType == 'C') {
      // An unlisted letter outside the table does not end the plan: its column stays kNothing and
      // shows just the separator, matching the null from CharValueOf.
      return false;
    }
    columns_.push_back(column);
  }
  return true;
}

void RecordLineMaker::Append(std::string_view record, std::string& line,
                             std::vector<LineEvent>& events) {
  Decode(record);
  AppendLine(line, events);
}

void RecordLineMaker::Decode(std::string_view record) {
  // The decode is planned once for the walk's record size (again should it
  // change), and field by field where it cannot be.
  if (!decoder_.TriedFor(model_, record.size())) decoder_.Plan(model_, slot_, record.size());
  if (!decoder_.PlannedFor(model_, record.size())) return UnpackFields(model_, slot_, record);
  decoder_.Decode(record);
}

void RecordLineMaker::AppendLine(std::string& line, std::vector<LineEvent>& events) {
  if (!planned_) {
    AppendDataLine(model_, slot_, separator_, blankZero_, pictures_, line, events);
    return;
  }
  Model& m = model_;
  // The rows are indexed without a bounds check below, which rests on PlanColumns having checked
  // each column's slot.
  const std::string* chars = m.charValues.row(slot_);
  const double* doubles = m.doubleValues.row(slot_);
  const float* singles = m.singleValues.row(slot_);
  const int16_t* ints = m.intValues.row(slot_);
  const int32_t* longs = m.longValues.row(slot_);
  const int64_t* currencies = m.currencyValues.row(slot_);
  const size_t lineStart = line.size();
  for (const Column& c : columns_) {
    if (c.kind == Column::Kind::kNumber) {
      const auto v = static_cast<size_t>(c.valueSlot);
      const PreparedPicture& picture = pictures_[static_cast<size_t>(c.field)];
      NumberReport report = AppendNumberValue(
          1, blankZero_, NumberValueOf(c.type, doubles, singles, ints, longs, currencies, v),
          picture, line);
      if (report.problem != NumberProblem::kNone) {
        report.start -= lineStart;
        events.push_back(LineEvent{c.field, report, line.size() - lineStart});
      }
    } else if (c.kind == Column::Kind::kChars) {
      AppendCharColumn(chars[static_cast<size_t>(c.valueSlot)], line);
    }
    line.push_back(separator_);
  }
}

// The pointer leads into the maker's own copy, so the next Decode may change the text behind it
// and a new Compile may end its life.
const std::string* RecordLineMaker::FirstCharValue() const {
  std::string* row = const_cast<Model&>(model_).charValues.row(slot_);
  if (row == nullptr || model_.charValues.bound() < 0) return nullptr;
  return row;
}

}  // namespace hv
