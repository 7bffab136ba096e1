// The record hvtool export's walk stands on, as a sink takes it: the line
// of the export's own text file, or the cells of its columns in a value
// style for the other formats, both made from the record's bytes by the
// record formatter (records/record_formatter.h) exactly as hvexport's lines
// are made. Whichever a sink takes, the source counts for each
// column the numbers too long for their pictures (formatted values only: a
// raw value always fits); hvexport shows message 126 for each of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/model.h"
#include "output/field_values.h"
#include "records/record_formatter.h"

namespace hv::output {

class RecordSource {
 public:
  // The records of the slot's definition in `model`, by `columns` (the
  // ExportColumns of the slot, their pictures compiled). Both are kept by
  // reference; the values before the first record are the model's now.
  // blankAsNull: a character value of blanks alone is NULL.
  RecordSource(const Model& model, int16_t slot, const std::vector<ExportColumn>& columns,
               ValueStyle style, bool blankAsNull = false);

  // Stands on the record of these bytes (the slot's record buffer as a get
  // left it).
  void Decode(std::string_view record) { formatter_.Decode(record); }
  // What makes the current record's values.
  const RecordFormatter& formatter() const { return formatter_; }

  const std::vector<ExportColumn>& columns() const { return columns_; }

  // Appends the text file's header line: every column's name followed by a
  // tab (CR LF not included).
  void AppendTextHeader(std::string& out) const;

  // A sink takes each record once, by one of these two.
  // Appends the current record's line of the text file: every column
  // followed by a tab (CR LF not included). Allocates nothing once out has
  // grown.
  void AppendTextLine(std::string& out);
  // The current record's values, one a column, in the style.
  const std::vector<Cell>& Cells();
  // The cells last taken.
  const std::vector<Cell>& cells() const { return cells_; }

  // By column: the records so far whose number did not fit its picture.
  const std::vector<int64_t>& tooLong() const { return tooLong_; }
  // The columns of the record last taken whose number did not fit.
  const std::vector<int16_t>& tooLongInRecord() const { return tooLongInRecord_; }
  // Impossible dates (Cell::rejected) in the cells last taken.
  int rejectedInRecord() const { return rejectedInRecord_; }

 private:
  const Model& model_;
  int16_t slot_;
  const std::vector<ExportColumn>& columns_;
  ValueStyle style_;
  bool blankAsNull_;
  int rejectedInRecord_ = 0;
  RecordFormatter formatter_;
  std::vector<LineEvent> events_;
  std::vector<Cell> cells_;
  std::vector<int64_t> tooLong_;
  std::vector<int16_t> tooLongInRecord_;
};

}  // namespace hv::output
