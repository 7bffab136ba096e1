// The record formatter: from a file's definition and a record's bytes, the
// record's fields as the text file shows them (each number through its
// picture, character text flattened and trimmed: the line records/
// record_line.h describes) and as typed values (plain numbers, exact
// decimals, ISO dates, trimmed text) for the formats a machine reads. It is
// the one place that decodes a record by its fields' data types.
//
// A formatter belongs to one worker: it copies the definition and the
// slot's values as the run holds them when it is compiled, decodes every
// record into its own copy of the values and formats from there, so that
// workers format side by side and the run's tables are never touched. As
// in the run's tables, a field the record does not hold (beyond a short
// record, a number it holds only part of) keeps the value it had, and two
// fields sharing a value slot show the later one's value. Once its buffers
// have grown a record's decode and line allocate nothing.
//
// A definition whose lines raise an error (an unusable picture, a value
// slot outside its table) is formatted from a copy of the whole model by
// AppendDataLine and UnpackFields, which raise it where the run would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/number_text.h"
#include "dictionary/model.h"
#include "records/date_values.h"
#include "records/field_decoding.h"
#include "records/record_line.h"

namespace hv {

// The type of a column in a database: C (and any letter outside the
// numeric five) text, I and L integers, $ an exact decimal, S and N reals;
// a field whose picture shows a date (date_values.h) a date, a timestamp or
// a time of day.
enum class ColumnType : uint8_t { kText, kInteger, kDecimal, kReal, kDate, kTimestamp, kTime };

ColumnType ColumnTypeOf(char dataType);

// One column of a typed export: a field of the definition.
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

// How a typed value is written.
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

// One value of a record.
struct RecordCell {
  std::string text;
  // raw: a single or double that is not a finite number, a date of zero or
  // an impossible date
  bool null = false;
  bool tooLong = false;   // formatted: the number did not fit its picture
  bool rejected = false;  // raw: an impossible date
};

// The exact decimal of a currency value (ten-thousandths): "-12.5", "0".
void AppendCurrencyDecimal(int64_t tenThousandths, std::string& out);

class RecordFormatter {
 public:
  // Copies the slot's definition and values (as the model holds them now)
  // and the line's settings.
  void Compile(const Model& model, int16_t slot, char separator, bool blankZero);

  // Decodes `record` (the slot's record buffer as a get left it, all of it)
  // into the formatter's values; raises what UnpackFields raises.
  void Decode(std::string_view record);
  // Appends the text file's line of the values to `line` and the reports
  // of its numbers to `events`, as AppendDataLine does.
  void AppendLine(std::string& line, std::vector<LineEvent>& events);
  // Decode, then AppendLine.
  void Append(std::string_view record, std::string& line, std::vector<LineEvent>& events);

  // The value of one column (a field of the compiled definition) into cell,
  // its text replaced. Formatted character text keeps every byte, blanks
  // included; the caller trims it as its format asks.
  void Value(const ExportColumn& column, ValueStyle style, RecordCell& cell) const;

  // Character value 0 after the last decode (what the run's table would
  // hold); null when the table has no such entry.
  const std::string* FirstCharValue() const;

 private:
  // A column of the line's plan: what it shows and which value it reads.
  struct Column {
    enum class Kind : uint8_t { kNumber, kChars, kNothing };
    Kind kind = Kind::kNothing;
    char type = 0;      // a number's type letter
    int16_t field = 0;  // its field (and its picture in pictures_)
    int16_t valueSlot = 0;
  };
  // The slot's values, a vector a data type.
  struct Values {
    std::vector<std::string> chars;
    std::vector<double> doubles;
    std::vector<float> singles;
    std::vector<int16_t> ints;
    std::vector<int32_t> longs;
    std::vector<int64_t> currencies;
  };

  // The line's plan of the copied definition; false (and no plan) when its
  // lines or its decode can raise an error.
  bool Plan(const Model& model);
  bool PlanColumn(const Model& model, int16_t f);
  int16_t FieldBound() const { return static_cast<int16_t>(static_cast<int>(fields_.size()) - 1); }
  FieldNumber NumberOf(const FieldDef& field) const;
  const std::string* CharsOf(const FieldDef& field) const;
  const FieldDef& FieldOf(int16_t field) const;

  int16_t slot_ = 0;
  char separator_ = '\t';
  int16_t blankZero_ = 0;
  bool planned_ = false;
  FileDef file_;
  std::vector<FieldDef> fields_;
  Values values_;
  std::vector<PreparedPicture> pictures_;
  std::vector<Column> columns_;
  ValueRows rows_;  // into values_
  FieldDecoder decoder_;
  // Unplanned: the model the lines are made from.
  std::unique_ptr<Model> whole_;
};

// The name hvexport's line workers know the formatter by.
using RecordLineMaker = RecordFormatter;

}  // namespace hv
