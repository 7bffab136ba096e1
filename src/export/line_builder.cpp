#include "export/line_builder.h"

#include <exception>
#include <string_view>

#include "export/file_notes.h"
#include "platform/ascii.h"

namespace hv {

void BuildHeaderLine(const DataRun& run, int16_t slot, std::string& line) {
  line.clear();
  const Model& model = run.model;
  const int16_t last = model.fileDefs.at(slot).lastField;
  for (int16_t f = 0; f <= last; ++f) {
    const std::string& name = model.fieldDefs.at(slot, f).name;
    size_t end = name.size();
    while (end > 0 && name[end - 1] == ' ') --end;
    for (size_t i = 0; i < end; ++i) {
      const char c = name[i];
      line.push_back(AsciiUpper(c));
    }
    line.push_back(run.values.exportSeparator);
  }
}

void BuildDataLine(DataRun& run, int16_t slot, LineBuilder& builder) {
  std::string& line = builder.line;
  line.clear();
  builder.events.clear();
  std::exception_ptr failure;
  try {
    AppendDataLine(run.model, slot, run.values.exportSeparator, run.values.sharedBlankZero ? 1 : 0,
                   builder.pictures, line, builder.events);
  } catch (...) {
    // The numbers before the one that failed are shown first, as they were
    // formatted.
    failure = std::current_exception();
  }
  ShowLineEvents(run, slot, builder.dataPath, builder.record, builder.events, line);
  // Raised again after the events are shown, so the caller still gets the original exception and
  // must not take builder.line as complete.
  if (failure) std::rethrow_exception(failure);
}

void ShowLineEvents(DataRun& run, int16_t slot, const std::string& dataPath, int64_t record,
                    std::span<const LineEvent> events, std::string_view line) {
  const Model& model = run.model;
  for (const LineEvent& event : events) {
    const FieldDef& field = model.fieldDefs.at(slot, event.field);
    const std::string_view letter(&field.dataType, 1);
    // The report gets the line cut off at event.end, the end of its own number, because columns
    // after it may already be in the text.
    ShowNumberReport(run, event.report, letter, field.picture, line.substr(0, event.end));
    if (event.report.problem == NumberProblem::kTooShort)
      ReportTooShortPlace(run, slot, dataPath, record, event.field);
  }
}

}  // namespace hv
