/*
 * Turns the fields of a decoded record into the text that table formats write. ExportColumns must
 * run first: it keeps each field's column type, prepared picture and date rule, and ColumnValue
 * then reads the current record through such a column, with the same model and slot. Formatted
 * numbers go through the picture, raw ones through the date rule, std::to_chars or the currency
 * decimal. A NULL, too long or rejected value is told by flags in the cell, not by an error.
 */
#include "apps/hvtool/export/field_values.h"

#include <charconv>
#include <cmath>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "records/record_line.h"

namespace hv::tool {
namespace {

template <typename T>
void AppendChars(T value, std::string& out) {
  // 64 characters hold the longest shortest-form double (24) and any 64-bit integer (20), so the
  // conversion cannot run out of room.
  char buffer[64];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, done.ptr);
}

template <typename T>
void AppendReal(T value, Cell& cell) {
  // std::to_chars would write "inf" or "nan" here, which is no number for the output, so the value
  // becomes NULL with its text left empty.
  if (!std::isfinite(value)) {
    cell.null = true;
    return;
  }
  AppendChars(value, cell.text);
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

namespace {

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

void AppendDate(const ExportColumn& column, const FieldNumber& n, Cell& cell) {
  switch (AppendIsoDate(column.date, column.dataType, n, cell.text)) {
    case DateValue::kWritten:
      return;
    // An impossible date is both rejected and NULL; the other unwritten results are NULL only.
    case DateValue::kImpossible:
      cell.rejected = true;
      [[fallthrough]];
    default:
      cell.null = true;
  }
}

}  // namespace

bool ExportColumns(const Model& model, int16_t slot, std::vector<ExportColumn>& columns,
                   std::string& error, bool dates) {
  columns.clear();
  const int16_t last = model.fileDefs.at(slot).lastField;
  // lastField is an index, not a count, so it is included. Columns are pushed in field order, so
  // columns[k] is field k.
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
        // On this return the columns before the failing field are still in the vector; the caller
        // must go by the result.
        error = "the picture \"" + std::string(TrimBlanks(def.picture)) + "\" of field " + c.name +
                " cannot be used";
        return false;
      }
      // The date rule needs the compiled picture, so it comes after PreparePicture. A date kind
      // then replaces the numeric column type.
      if (dates) c.date = DateRuleOf(def.dataType, def.picture, c.picture.compiled);
      if (c.date.kind != DateKind::kNone) c.type = DateColumnType(c.date.kind);
    }
    columns.push_back(std::move(c));
  }
  return true;
}

void ColumnValue(const Model& model, int16_t slot, const ExportColumn& column, ValueStyle style,
                 Cell& cell) {
  // The caller may reuse one cell for many values, so nothing of the previous one may remain.
  cell.text.clear();
  cell.null = false;
  cell.tooLong = false;
  cell.rejected = false;
  const FieldDef& field = model.fieldDefs.at(slot, column.field);
  if (!column.numeric) {
    const std::string* value = CharValueOf(model, slot, field);
    // No character value gives an empty text, not NULL.
    if (value == nullptr) return;
    if (style == ValueStyle::kFormatted) {
      cell.text = *value;
      return;
    }
    // NUL bytes are removed at the end only; at the front only blanks go.
    std::string_view text = *value;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    cell.text.assign(text);
    return;
  }
  if (style == ValueStyle::kFormatted) {
    // The number as the text file's column shows it.
    const NumberReport report =
        AppendNumberColumn(model, slot, field, 0, column.picture, cell.text);
    cell.tooLong = report.problem == NumberProblem::kTooShort;
    return;
  }
  const FieldNumber n = NumberOf(model, slot, field);
  // Dates are tested before the data type, since a date column still carries its numeric type
  // letter.
  if (column.date.kind != DateKind::kNone) {
    AppendDate(column, n, cell);
    return;
  }
  switch (column.dataType) {
    case 'N':
      AppendReal(n.d, cell);
      break;
    case 'S':
      // The single is passed as a float, so 0.1 is written "0.1" and not with the digits of its
      // double form.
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

void AppendCp437AsUtf8(std::string_view text, std::string& out) {
  for (char ch : text) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 128) {
      out.push_back(ch);
    } else {
      AppendUtf8(out, b == 255 ? char32_t{0x00A0} : Cp437ToUnicode(b));
    }
  }
}

void AppendCurrencyDecimal(int64_t tenThousandths, std::string& out) {
  // The magnitude as unsigned, so that the smallest value has one too.
  const bool negative = tenThousandths < 0;
  // Negating the smallest int64_t would overflow; the unsigned subtraction gives its magnitude,
  // 9223372036854775808.
  const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(tenThousandths)
                                      : static_cast<uint64_t>(tenThousandths);
  uint64_t fraction = magnitude % 10000;
  if (negative) out.push_back('-');
  AppendChars(magnitude / 10000, out);
  if (fraction == 0) return;
  char digits[4];
  for (int k = 3; k >= 0; --k) {
    digits[k] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  // For -125000 the whole part is 12 and the digits are "5000", cut to "5": "-12.5". The loop
  // stops within the array because the fraction is not zero here.
  int length = 4;
  while (digits[length - 1] == '0') --length;
  out.push_back('.');
  out.append(digits, static_cast<size_t>(length));
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace hv::tool
