/*
 * Turns the decoded record into one text line or a row of cells, and keeps the tallies that go
 * with it. Decode must run before either, since both read what formatter_ holds. tooLong_ grows
 * over the whole walk while the per-record results start afresh with each call, so a record taken
 * twice would be counted twice.
 */
#include "output/record_source.h"

namespace hv::output {
namespace {

// The text file's column separator.
constexpr char kTextSeparator = '\t';

// What a blank character value is made of: blanks, and the NUL bytes that
// pad some.
constexpr std::string_view kBlankOrNul(" \0", 2);

}  // namespace

RecordSource::RecordSource(const Model& model, int16_t slot,
                           const std::vector<ExportColumn>& columns, ValueStyle style,
                           bool blankAsNull)
    : model_(model),
      slot_(slot),
      columns_(columns),
      style_(style),
      blankAsNull_(blankAsNull),
      cells_(columns.size()),
      tooLong_(columns.size(), 0) {
  formatter_.Compile(model, slot, kTextSeparator, false);
}

void RecordSource::AppendTextHeader(std::string& out) const {
  AppendHeaderLine(model_, slot_, kTextSeparator, out);
}

void RecordSource::AppendTextLine(std::string& out) {
  events_.clear();
  tooLongInRecord_.clear();
  formatter_.AppendLine(out, events_);
  for (const LineEvent& e : events_) {
    // Events with other problems stay out of the tallies.
    if (e.report.problem != NumberProblem::kTooShort) continue;
    ++tooLong_[e.field];
    tooLongInRecord_.push_back(e.field);
  }
}

const std::vector<Cell>& RecordSource::Cells() {
  rejectedInRecord_ = 0;
  tooLongInRecord_.clear();
  for (size_t k = 0; k < columns_.size(); ++k) {
    Cell& cell = cells_[k];
    formatter_.Value(columns_[k], style_, cell);
    if (cell.tooLong) {
      ++tooLong_[k];
      tooLongInRecord_.push_back(static_cast<int16_t>(k));
    }
    if (cell.rejected) ++rejectedInRecord_;
    // Empty text counts as blank too, since the search then finds nothing; numeric columns are
    // exempt.
    if (blankAsNull_ && !columns_[k].numeric &&
        cell.text.find_first_not_of(kBlankOrNul) == std::string::npos)
      cell.null = true;
  }
  return cells_;
}

}  // namespace hv::output
