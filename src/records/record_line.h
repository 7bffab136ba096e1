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
// RecordLineMaker puts a decode in front of it for workers that build lines
// side by side: it owns a copy of the slot's definition and value tables,
// taken once, decodes each record's bytes into that copy and builds the line
// from it. As its copy of the definition never changes, it works out once
// what each column reads and compiles every picture, and builds each line
// from that plan (the same text and events as AppendDataLine); a definition
// whose lines raise an error (an unusable picture, a value slot outside its
// table) has its lines built by AppendDataLine, which raises it in place. Its lines are the lines
// the run's own tables would give, because a walk never changes which fields a record holds: the
// record buffer and the record length stay the same from record to record, so every value a line
// reads is either decoded from every record or from none (a field past the
// record's end, a number the record holds only part of), and the copy keeps
// those as the run's tables had them when it was taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/number_text.h"
#include "dictionary/model.h"
#include "records/field_decoding.h"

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

// Lines from record bytes, for one worker.
class RecordLineMaker {
 public:
  // Copies the slot's definition and value tables (as the run holds them
  // now) and the line's settings.
  void Compile(const Model& model, int16_t slot, char separator, bool blankZero);

  // Decodes `record` (the slot's record buffer as a get left it, all of it)
  // and appends its line to `line` and its events to `events`, as
  // AppendDataLine does; raises what the decode or AppendDataLine raise.
  void Append(std::string_view record, std::string& line, std::vector<LineEvent>& events);
  // Append in its two steps: the decode, then the line.
  void Decode(std::string_view record);
  void AppendLine(std::string& line, std::vector<LineEvent>& events);

  // The character value slot 0 after the last decode (what the run's table
  // would hold); null when the table has no such entry.
  const std::string* FirstCharValue() const;

 private:
  // A column of the plan: what it shows and which value it reads.
  struct Column {
    enum class Kind : uint8_t { kNumber, kChars, kNothing };
    Kind kind = Kind::kNothing;
    char type = 0;      // a number's type letter
    int16_t field = 0;  // its field (and its picture in pictures_)
    int16_t valueSlot = 0;
  };
  // The plan of the copied definition; false (and no plan) when its lines
  // raise an error.
  bool PlanColumns();

  Model model_;
  FieldDecoder decoder_;
  int16_t slot_ = 0;
  char separator_ = '\t';
  int16_t blankZero_ = 0;
  std::vector<PreparedPicture> pictures_;
  std::vector<Column> columns_;
  bool planned_ = false;
};

}  // namespace hv
