/*
 * Builds the header and data lines into buffers the caller keeps, then turns the events gathered
 * on the way into messages. Formatting comes first and showing second, so the messages for a line
 * appear together after its text is made, even when a field raised an error.
 */
#include "apps/hvexport/line_builder.h"

#include <exception>
#include <string_view>

#include "apps/hvexport/file_notes.h"

namespace hv {

void BuildHeaderLine(const DataRun& run, int16_t slot, std::string& line) {
  line.clear();
  AppendHeaderLine(run.model, slot, run.env.values.exportSeparator, line);
}

void BuildDataLine(DataRun& run, ScreenRun& screen, int16_t slot, LineBuilder& builder) {
  std::string& line = builder.line;
  line.clear();
  builder.events.clear();
  std::exception_ptr failure;
  try {
    AppendDataLine(run.model, slot, run.env.values.exportSeparator,
                   run.env.values.sharedBlankZero ? 1 : 0, builder.pictures, line, builder.events);
  } catch (...) {
    // The numbers before the one that failed are shown first, as they were
    // formatted.
    failure = std::current_exception();
  }
  ShowLineEvents(run, screen, slot, builder.dataPath, builder.record, builder.events, line);
  // Raised again only now, after the earlier numbers' messages; builder.line then holds an
  // unfinished line that must not be written.
  if (failure) std::rethrow_exception(failure);
}

void ShowLineEvents(DataRun& run, ScreenRun& screen, int16_t slot, const std::string& dataPath,
                    int64_t record, std::span<const LineEvent> events, std::string_view line) {
  const Model& model = run.model;
  for (const LineEvent& event : events) {
    const FieldDef& field = model.fieldDefs.at(slot, event.field);
    const std::string_view letter(&field.dataType, 1);
    // The line is cut at the event's end, so the report sees the text up to that number and none
    // of the later columns.
    ShowNumberReport(screen, event.report, letter, field.picture, line.substr(0, event.end));
    if (event.report.problem == NumberProblem::kTooShort)
      ReportTooShortPlace(run, slot, dataPath, record, event.field);
  }
}

}  // namespace hv
