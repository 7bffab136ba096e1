/*
 * Hands out the slot's current record as a text line or as cells, and adds up the numbers that did
 * not fit their pictures. The buffers are members, so they are reused from record to record.
 */
#include "tool/record_source.h"

namespace hv::tool {
namespace {

// The text file's column separator.
constexpr char kTextSeparator = '\t';

}  // namespace

RecordSource::RecordSource(const Model& model, int16_t slot,
                           const std::vector<ExportColumn>& columns, ValueStyle style)
    : model_(model),
      slot_(slot),
      columns_(columns),
      style_(style),
      cells_(columns.size()),
      tooLong_(columns.size(), 0) {
  // The pictures as ExportColumns compiled them, so that the text line
  // compiles none again.
  for (const ExportColumn& c : columns_) {
    if (!c.numeric) continue;
    // Indexed by field number, not by column; fields without a numeric column keep a default
    // picture.
    if (pictures_.size() <= static_cast<size_t>(c.field))
      pictures_.resize(static_cast<size_t>(c.field) + 1);
    pictures_[c.field] = c.picture;
  }
}

void RecordSource::AppendTextHeader(std::string& out) const {
  AppendHeaderLine(model_, slot_, kTextSeparator, out);
}

void RecordSource::AppendTextLine(std::string& out) {
  // Events of the previous record must go, or they would be counted again.
  events_.clear();
  AppendDataLine(model_, slot_, kTextSeparator, 0, pictures_, out, events_);
  for (const LineEvent& e : events_)
    if (e.report.problem == NumberProblem::kTooShort) ++tooLong_[e.field];
}

// The returned cells are overwritten by the next call.
const std::vector<Cell>& RecordSource::Cells() {
  for (size_t k = 0; k < columns_.size(); ++k) {
    ColumnValue(model_, slot_, columns_[k], style_, cells_[k]);
    if (cells_[k].tooLong) ++tooLong_[k];
  }
  return cells_;
}

}  // namespace hv::tool
