// The record line builder: the header line and the data line of the slot's
// current record in the run's own tables, with the messages a line calls for
// shown as it is built.
//
// Both lines are made by records/record_line.h: the header line holds every
// field's name, trailing blanks removed and upper-cased; a data line holds
// the current record's decoded values (Convert#toStr, the number formatter,
// with the field's whole picture, justified, blank zero from the shared
// switch; character columns flattened and trimmed). Every column, the last
// one included, is followed by the export separator; nothing else is added:
// no quotes, no escaping, bytes as they are.
//
// The columns are the fields 0..LastField (the slot's last field number) of
// the slot; with LastField -1 the lines are empty. The caller writes each
// line followed by CR LF.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/data_run.h"
#include "records/record_line.h"
#include "screen/number_conversion.h"

namespace hv {

// What the data line keeps between records so that building a line
// allocates nothing once the buffers have grown: each field's picture
// compiled (again only when the field's picture changes) and the line
// itself.
struct LineBuilder {
  std::vector<PreparedPicture> pictures;  // by field number
  std::string line;
  std::vector<LineEvent> events;  // the last line's
  // Where the record is, named after message 126 in a headless run: the
  // data file and the record's number in key-0 order.
  std::string dataPath;
  int64_t record = 0;
};

// Replaces `line` with the header line of the slot's definition.
void BuildHeaderLine(const DataRun& run, int16_t slot, std::string& line);

// Replaces builder.line with the data line of the slot's current record,
// decoded into the value tables. A number too long for its picture shows
// message 126, followed in a headless run by the line that says where it is
// (file, record and field), and its text is still written; a picture the formatter cannot
// use raises error 5 (the line is left unfinished).
void BuildDataLine(DataRun& run, ScreenRun& screen, int16_t slot, LineBuilder& builder);

// Shows what the events of `line` (the line of record `record` of
// dataPath) say, in their order: message 126 for a number too long for its
// picture, followed in a headless run by the line that says where it is;
// message 108 for an unknown type letter.
void ShowLineEvents(DataRun& run, ScreenRun& screen, int16_t slot, const std::string& dataPath,
                    int64_t record, std::span<const LineEvent> events, std::string_view line);

}  // namespace hv
