// A record's text-file line as a value: the fields of a slot's current
// record, each as its text in the export's columns, built from value tables
// and compiled pictures that the caller owns, with what a person must be
// told about it (a number too long for its picture) handed back as events in
// field order instead of being shown; and the text file's header line.
//
// AppendHeaderLine names the columns: each field's name with its trailing
// blanks removed and upper-cased (AppendColumnName), followed by the
// separator.
//
// AppendDataLine is the one place that decides how a column looks: numbers
// through the number formatter with the field's whole 25-character picture
// (trailing blanks included), justified, blank zero as given, their text kept
// exactly as returned; every other column (type "C" and any letter outside
// the numeric five) the text in the character values with each CR and LF made
// a blank and blanks removed at both ends; an unlisted letter whose slot lies
// beyond the character values gives an empty column. Every column is followed
// by the separator.
//
// records/record_formatter.h builds the same lines from record bytes, with
// values of its own, for workers that build lines side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/number_text.h"
#include "dictionary/model.h"

namespace hv {

// A conversion's report for field `field` of a line: report.start and end
// are where the formatted number starts and ends, counted from the start of
// the line.
struct LineEvent {
  int16_t field = 0;
  NumberReport report;
  size_t end = 0;
};

// One of the five numeric type letters (N S I L $).
bool IsNumericType(char dataType);

// The value of a numeric field of the slot's current record, as the number
// formatter takes it: only the member of the field's type is read.
struct FieldNumber {
  double d = 0;
  float s = 0;
  int16_t i = 0;
  int32_t l = 0;
  int64_t c = 0;
};
FieldNumber NumberOf(const Model& model, int16_t slot, const FieldDef& field);

// The character value of a field that is not numeric; null for an unlisted
// type letter whose value slot lies beyond the character values (it raised
// no value-slot maximum: nothing was ever held there).
const std::string* CharValueOf(const Model& model, int16_t slot, const FieldDef& field);

// Appends a numeric field's column as the data line shows it (through the
// compiled picture, justified, blank zero as given) and returns the
// formatter's report, its start counted in `out`.
NumberReport AppendNumberColumn(const Model& model, int16_t slot, const FieldDef& field,
                                int16_t blankZero, const PreparedPicture& picture,
                                std::string& out);

// Appends a character value as the data line shows it: each CR and LF made
// a blank, blanks removed at both ends.
void AppendCharColumn(const std::string& value, std::string& line);

// Appends a column's name as the header line shows it: the field's name
// without its trailing blanks, upper-cased.
void AppendColumnName(std::string_view fieldName, std::string& out);

// Appends the header line of the slot's fields 0..lastField to `line`.
void AppendHeaderLine(const Model& model, int16_t slot, char separator, std::string& line);

// Appends the data line of the slot's current values in `model` to `line`
// and the reports of its numbers to `events` (neither is cleared). pictures
// holds each field's compiled picture, compiled again only when the field's
// picture changes. A picture the formatter cannot use raises error 5 with
// the line unfinished and the events of the fields before it appended; a
// value slot outside its table raises error 9. Allocates nothing once the
// buffers have grown.
void AppendDataLine(const Model& model, int16_t slot, char separator, int16_t blankZero,
                    std::vector<PreparedPicture>& pictures, std::string& line,
                    std::vector<LineEvent>& events);

}  // namespace hv
