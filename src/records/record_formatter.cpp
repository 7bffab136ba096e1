/*
 * Turns the raw records of one file into text, either as whole separated lines or as single typed
 * cells for an export. Compile comes first: it copies the field definitions, pictures and value
 * tables it needs, or the whole model where that plan cannot be made. Decode then unpacks a record
 * into those private tables, and AppendLine, Value and FirstCharValue read whatever was decoded
 * last. Each of these branches on planned_, so a change to one path usually needs its counterpart
 * in the other.
 */
#include "records/record_formatter.h"

#include <charconv>
#include <cmath>

#include "dictionary/data_types.h"
#include "platform/errors.h"
#include "records/field_decoding.h"

namespace hv {
namespace {

template <typename T>
void AppendChars(T value, std::string& out) {
  // Ample for a 64-bit integer or the shortest form of a double, which is what to_chars writes
  // without a precision, so the result is not checked for an error.
  char buffer[64];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, done.ptr);
}

template <typename T>
void AppendReal(T value, RecordCell& cell) {
  // Infinities and NaN have no plain decimal text, so the cell becomes null and its text stays
  // empty.
  if (!std::isfinite(value)) {
    cell.null = true;
    return;
  }
  AppendChars(value, cell.text);
}

// Any kind not named here comes out as a time, so ExportColumns asks only when the kind is not
// kNone.
ColumnType DateColumnType(DateKind kind) {
  switch (kind) {
    case DateKind::kDate:
      return ColumnType::kDate;
    case DateKind::kTimestamp:
      return ColumnType::kTimestamp;
    default:
      return ColumnType::kTime;
  }
}

void AppendDate(const ExportColumn& column, const FieldNumber& n, RecordCell& cell) {
  switch (AppendIsoDate(column.date, column.dataType, n, cell.text)) {
    case DateValue::kWritten:
      return;
    case DateValue::kImpossible:
      // An impossible date is marked rejected and, by falling through, null as well; other values
      // that give no date are just null.
      cell.rejected = true;
      [[fallthrough]];
    default:
      cell.null = true;
  }
}

// A number's raw text by its type.
void AppendRawNumber(char dataType, const FieldNumber& n, RecordCell& cell) {
  switch (dataType) {
    case 'N':
      AppendReal(n.d, cell);
      break;
    case 'S':
      AppendReal(n.s, cell);
      break;
    case 'I':
      AppendChars(n.i, cell.text);
      break;
    case 'L':
      AppendChars(n.l, cell.text);
      break;
    default:
      AppendCurrencyDecimal(n.c, cell.text);
      break;
  }
}

NumberValue AsNumberValue(char type, const FieldNumber& n) {
  switch (type) {
    case 'N':
      return NumberValue::Double(n.d);
    case 'S':
      return NumberValue::Single(n.s);
    case 'I':
      return NumberValue::Integer(n.i);
    case 'L':
      return NumberValue::Long(n.l);
    default:
      return NumberValue::Currency(n.c);
  }
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

template <typename T>
void CopyRow(const SlotTable<T>& table, int16_t slot, std::vector<T>& into) {
  // The row is only read; the cast is there because row() is not const.
  const T* row = const_cast<SlotTable<T>&>(table).row(slot);
  if (row == nullptr) {
    into.clear();
  } else {
    // bound() is the highest index, not a count: a bound of 4 copies 5 values.
    into.assign(row, row + (table.bound() + 1));
  }
}

// The row points into the vector's own storage, so the vector must not grow or be reassigned
// without calling this again. An empty vector gives a null row and a bound of -1, which no index
// satisfies.
template <typename T>
void Point(std::vector<T>& values, T*& row, int16_t& bound) {
  row = values.empty() ? nullptr : values.data();
  bound = static_cast<int16_t>(static_cast<int>(values.size()) - 1);
}

}  // namespace

ColumnType ColumnTypeOf(char dataType) {
  switch (dataType) {
    case 'I':
    case 'L':
      return ColumnType::kInteger;
    case '$':
      return ColumnType::kDecimal;
    case 'S':
    case 'N':
      return ColumnType::kReal;
    default:
      return ColumnType::kText;
  }
}

// Stops at the first picture that cannot be prepared and returns false with error set; columns
// then holds only the fields before it. A file whose lastField is negative gives no columns and
// true.
bool ExportColumns(const Model& model, int16_t slot, std::vector<ExportColumn>& columns,
                   std::string& error, bool dates) {
  columns.clear();
  const int16_t last = model.fileDefs.at(slot).lastField;
  for (int16_t f = 0; f <= last; ++f) {
    const FieldDef& def = model.fieldDefs.at(slot, f);
    ExportColumn c;
    c.field = f;
    AppendColumnName(def.name, c.name);
    c.dataType = def.dataType;
    c.numeric = IsNumericType(def.dataType);
    c.type = ColumnTypeOf(def.dataType);
    if (c.numeric) {
      try {
        PreparePicture(def.picture, c.picture);
      } catch (const FatalError&) {
        error = "the picture \"" + std::string(Trimmed(def.picture)) + "\" of field " + c.name +
                " cannot be used";
        return false;
      }
      // Needs the compiled picture, so it follows PreparePicture. A date rule overrides the
      // numeric column type set above.
      if (dates) c.date = DateRuleOf(def.dataType, def.picture, c.picture.compiled);
      if (c.date.kind != DateKind::kNone) c.type = DateColumnType(c.date.kind);
    }
    columns.push_back(std::move(c));
  }
  return true;
}

// Writes the exact value with up to four decimals and no trailing zeros. For -12500 the magnitude
// splits into 1 and 2500, giving -1.25; for 50 it splits into 0 and 50, giving 0.005.
void AppendCurrencyDecimal(int64_t tenThousandths, std::string& out) {
  // The magnitude as unsigned, so that the smallest value has one too.
  const bool negative = tenThousandths < 0;
  const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(tenThousandths)
                                      : static_cast<uint64_t>(tenThousandths);
  uint64_t fraction = magnitude % 10000;
  if (negative) out.push_back('-');
  AppendChars(magnitude / 10000, out);
  // The loop below that drops trailing zeros relies on this return: it stops only at a digit that
  // is not zero.
  if (fraction == 0) return;
  char digits[4];
  // Filled from the right with all four digits, so that a fraction of 50 becomes 0050 and keeps
  // its leading zeros.
  for (int k = 3; k >= 0; --k) {
    digits[k] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  int length = 4;
  while (digits[length - 1] == '0') --length;
  out.push_back('.');
  out.append(digits, static_cast<size_t>(length));
}

void RecordFormatter::Compile(const Model& model, int16_t slot, char separator, bool blankZero) {
  slot_ = slot;
  separator_ = separator;
  blankZero_ = blankZero ? 1 : 0;
  pictures_.clear();
  columns_.clear();
  fields_.clear();
  // A decoder planned for the previous file could otherwise be taken as fitting this one when the
  // record sizes agree.
  decoder_ = FieldDecoder();
  whole_.reset();
  planned_ = Plan(model);
  if (planned_) return;
  // A plan that failed part way may have filled some of these; the fallback starts with them empty
  // and works on its own copy of the model.
  pictures_.clear();
  columns_.clear();
  fields_.clear();
  whole_ = std::make_unique<Model>(model);
}

// Returns false rather than raising an error when something does not fit, which sends Compile to
// the copy of the whole model. The slot is checked before anything is looked up by it.
bool RecordFormatter::Plan(const Model& model) {
  Model& m = const_cast<Model&>(model);  // read only: SlotTable::row is not const
  if (slot_ < 0 || slot_ > m.fileDefs.maxSlot() || m.fieldDefs.row(slot_) == nullptr) return false;
  file_ = m.fileDefs.at(slot_);
  const int16_t last = file_.lastField;
  if (last > m.fieldDefs.bound()) return false;
  if (last >= 0 && (m.charValues.row(slot_) == nullptr || m.doubleValues.row(slot_) == nullptr ||
                    m.singleValues.row(slot_) == nullptr || m.intValues.row(slot_) == nullptr ||
                    m.longValues.row(slot_) == nullptr || m.currencyValues.row(slot_) == nullptr))
    return false;
  const FieldDef* fields = m.fieldDefs.row(slot_);
  // lastField is an index, so 4 means five fields; a negative one means none.
  fields_.assign(fields, fields + (last < 0 ? 0 : last + 1));
  // One entry for each field, so that pictures_ and fields_ share an index; entries of fields that
  // are not numeric stay as created.
  pictures_.resize(fields_.size());
  for (int16_t f = 0; f <= last; ++f)
    if (!PlanColumn(model, f)) return false;
  // The tables start with the model's present values, so a line or cell asked for before the first
  // Decode shows those.
  CopyRow(model.charValues, slot_, values_.chars);
  CopyRow(model.doubleValues, slot_, values_.doubles);
  CopyRow(model.singleValues, slot_, values_.singles);
  CopyRow(model.intValues, slot_, values_.ints);
  CopyRow(model.longValues, slot_, values_.longs);
  CopyRow(model.currencyValues, slot_, values_.currencies);
  // Done after the copying, since assigning to a vector can move its storage.
  Point(values_.chars, rows_.chars, rows_.charBound);
  Point(values_.doubles, rows_.doubles, rows_.doubleBound);
  Point(values_.singles, rows_.singles, rows_.singleBound);
  Point(values_.ints, rows_.ints, rows_.intBound);
  Point(values_.longs, rows_.longs, rows_.longBound);
  Point(values_.currencies, rows_.currencies, rows_.currencyBound);
  return true;
}

bool RecordFormatter::PlanColumn(const Model& model, int16_t f) {
  Model& m = const_cast<Model&>(model);
  const FieldDef& field = fields_[static_cast<size_t>(f)];
  Column column;
  column.field = f;
  column.valueSlot = field.slot;
  if (IsNumericType(field.dataType)) {
    if (!ValueSlotInTable(m, field.dataType, slot_, field.slot)) return false;
    try {
      PreparePicture(field.picture, pictures_[static_cast<size_t>(f)]);
    } catch (...) {
      // Any failure to prepare a picture only gives up the plan; no error leaves this method for
      // it.
      return false;
    }
    column.kind = Column::Kind::kNumber;
    column.type = field.dataType;
  } else if (ValueSlotInTable(m, 'C', slot_, field.slot)) {
    column.kind = Column::Kind::kChars;
  } else if (field.dataType == 'C') {
    // A C field must have its text slot. A field of another non-numeric type may lack one: it is
    // still added, so that its place in the line is kept.
    return false;
  }
  columns_.push_back(column);
  return true;
}

// Fills the tables in whole_ or, through rows_, those in values_, replacing the previous record's
// values there.
void RecordFormatter::Decode(std::string_view record) {
  if (!planned_) return UnpackFields(*whole_, slot_, record);
  // The decode is planned once for the walk's record size (again should it
  // change), and field by field where it cannot be.
  const FieldDef* fields = fields_.empty() ? nullptr : fields_.data();
  if (!decoder_.TriedFor(record.size()))
    decoder_.Plan(file_, fields, FieldBound(), rows_, record.size());
  if (!decoder_.PlannedFor(record.size()))
    return UnpackFields(file_, fields, FieldBound(), rows_, record);
  decoder_.Decode(record, rows_);
}

void RecordFormatter::Append(std::string_view record, std::string& line,
                             std::vector<LineEvent>& events) {
  Decode(record);
  AppendLine(line, events);
}

void RecordFormatter::AppendLine(std::string& line, std::vector<LineEvent>& events) {
  if (!planned_) {
    AppendDataLine(*whole_, slot_, separator_, blankZero_, pictures_, line, events);
    return;
  }
  // The line may already hold text, while events count from where this record begins: with 40
  // characters present, a number starting at 52 is reported at 12.
  const size_t lineStart = line.size();
  for (const Column& c : columns_) {
    if (c.kind == Column::Kind::kNumber) {
      const FieldDef& field = fields_[static_cast<size_t>(c.field)];
      const PreparedPicture& picture = pictures_[static_cast<size_t>(c.field)];
      NumberReport report =
          AppendNumberValue(1, blankZero_, AsNumberValue(c.type, NumberOf(field)), picture, line);
      if (report.problem != NumberProblem::kNone) {
        report.start -= lineStart;
        // Recorded before the separator is added, so the last value is the line's length up to and
        // including this number.
        events.push_back(LineEvent{c.field, report, line.size() - lineStart});
      }
    } else if (c.kind == Column::Kind::kChars) {
      AppendCharColumn(values_.chars[static_cast<size_t>(c.valueSlot)], line);
    }
    // Written after each column, the last one included, and also for a column that has neither
    // number nor text.
    line.push_back(separator_);
  }
}

FieldNumber RecordFormatter::NumberOf(const FieldDef& field) const {
  if (!planned_) return hv::NumberOf(*whole_, slot_, field);
  // The row pointers carry no bounds of their own, so the slot is checked here before it is used
  // as an index.
  if (!rows_.Holds(field.dataType, field.slot)) RaiseError(err::kSubscriptRange);
  const auto v = static_cast<size_t>(field.slot);
  FieldNumber n;
  switch (field.dataType) {
    case 'N':
      n.d = rows_.doubles[v];
      break;
    case 'S':
      n.s = rows_.singles[v];
      break;
    case 'I':
      n.i = rows_.ints[v];
      break;
    case 'L':
      n.l = rows_.longs[v];
      break;
    default:
      n.c = rows_.currencies[v];
      break;
  }
  return n;
}

// Null means a field of another type without a text value; a C field out of range raises an error
// instead. The pointer leads into the current tables, so the next Decode changes the text behind
// it.
const std::string* RecordFormatter::CharsOf(const FieldDef& field) const {
  if (!planned_) return CharValueOf(*whole_, slot_, field);
  if (rows_.Holds('C', field.slot)) return &rows_.chars[static_cast<size_t>(field.slot)];
  if (field.dataType == 'C') RaiseError(err::kSubscriptRange);
  return nullptr;
}

const FieldDef& RecordFormatter::FieldOf(int16_t field) const {
  if (!planned_) return whole_->fieldDefs.at(slot_, field);
  if (field < 0 || static_cast<size_t>(field) >= fields_.size()) RaiseError(err::kSubscriptRange);
  return fields_[static_cast<size_t>(field)];
}

// The column must come from the same file definition as the compiled one: the number is fetched by
// the field's type but written raw by the column's.
void RecordFormatter::Value(const ExportColumn& column, ValueStyle style, RecordCell& cell) const {
  cell.text.clear();
  cell.null = false;
  cell.tooLong = false;
  cell.rejected = false;
  const FieldDef& field = FieldOf(column.field);
  if (!column.numeric) {
    const std::string* value = CharsOf(field);
    // The cell is then empty text, not null.
    if (value == nullptr) return;
    if (style == ValueStyle::kFormatted) {
      cell.text = *value;
      return;
    }
    // Raw text loses trailing spaces and NULs but only spaces at the front; the formatted style
    // above keeps the value as it is.
    std::string_view text = *value;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    cell.text.assign(text);
    return;
  }
  const FieldNumber n = NumberOf(field);
  // Passes 0 where AppendLine passes blankZero_, so the choice given to Compile has no effect on
  // cells.
  if (style == ValueStyle::kFormatted) {
    // The number as the text file's column shows it.
    const NumberReport report =
        AppendNumberValue(1, 0, AsNumberValue(field.dataType, n), column.picture, cell.text);
    cell.tooLong = report.problem == NumberProblem::kTooShort;
    return;
  }
  if (column.date.kind != DateKind::kNone) return AppendDate(column, n, cell);
  AppendRawNumber(column.dataType, n, cell);
}

const std::string* RecordFormatter::FirstCharValue() const {
  if (!planned_) {
    std::string* row = whole_->charValues.row(slot_);
    if (row == nullptr || whole_->charValues.bound() < 0) return nullptr;
    return row;
  }
  return values_.chars.empty() ? nullptr : values_.chars.data();
}

}  // namespace hv
