// The values of a decoded record, field by field, for hvtool dump and the
// formats of hvtool export other than txt (whose lines records/record_line.h
// makes, as it makes hvexport's): the number through its picture
// (formatted) or the plain value (raw), and the column type a database
// gives it.
//
// The values are read from the slot's value tables after the record layer
// has decoded the record, as the export's line builder reads them, so that
// what hvtool writes is what hvexport writes: two fields sharing a value
// slot show the later one's value, and a field beyond a short record keeps
// the previous record's value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/hvtool/export/date_values.h"
#include "convert/number_text.h"
#include "dictionary/model.h"

namespace hv::tool {

// The type of a column in a database: C (and any letter outside the
// numeric five) text, I and L integers, $ an exact decimal, S and N reals;
// a field whose picture shows a date (date_values.h) a date, a timestamp or
// a time of day.
enum class ColumnType : uint8_t { kText, kInteger, kDecimal, kReal, kDate, kTimestamp, kTime };

ColumnType ColumnTypeOf(char dataType);

// One column of the export: a field of the definition.
struct ExportColumn {
  int16_t field = 0;
  std::string name;  // as the text file's header names it (AppendColumnName)
  char dataType = 'C';
  bool numeric = false;  // one of N S I L $
  ColumnType type = ColumnType::kText;
  PreparedPicture picture;  // numeric columns
  DateRule date;            // kNone unless dates are dates
};

// The columns of the slot's fields 0..lastField; dates: the fields whose
// pictures show dates are date columns (raw values as ISO text), otherwise
// numbers as any other. False (error says which field) when a numeric
// field's picture cannot be used.
bool ExportColumns(const Model& model, int16_t slot, std::vector<ExportColumn>& columns,
                   std::string& error, bool dates = true);

// How a value is written.
enum class ValueStyle : uint8_t {
  // Numbers through their pictures, justified as the text file has them;
  // character text as stored.
  kFormatted,
  // Integers as integers, currency as its exact decimal (no exponent, no
  // grouping, no trailing fractional zeros), singles and doubles in the
  // shortest form that reads back to the same value, dates as ISO 8601
  // text; character text with its outer blanks (and the NUL bytes that pad
  // it) removed.
  kRaw,
};

// One value of the current record.
struct Cell {
  std::string text;
  // raw: a single or double that is not a finite number, a date of zero or
  // an impossible date
  bool null = false;
  bool tooLong = false;   // formatted: the number did not fit its picture
  bool rejected = false;  // raw: an impossible date
};

// The value of one column of the slot's decoded record into cell (its text
// replaced). Formatted character text keeps every byte, blanks included;
// the caller trims it as its format asks.
void ColumnValue(const Model& model, int16_t slot, const ExportColumn& column, ValueStyle style,
                 Cell& cell);

// Appends the UTF-8 form of code page 437 bytes: bytes below 128 stay as
// they are (control codes included), the others become their characters
// (255 the no-break space).
void AppendCp437AsUtf8(std::string_view text, std::string& out);

// The exact decimal of a currency value (ten-thousandths): "-12.5", "0".
void AppendCurrencyDecimal(int64_t tenThousandths, std::string& out);

// Text trimmed of blanks (code 32) at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace hv::tool
