/*
 * Records one failed walk in three places: the run's count, the screen's message and the error
 * report. The count and the message come first, so a report that cannot be written throws with the
 * failure already counted and shown.
 */
#include "apps/hvexport/walk_failure.h"

#include "apps/hvexport/error_report.h"
#include "apps/hvexport/fatal_report.h"
#include "dictionary/record_call.h"
#include "environment/text_ops.h"
#include "platform/record_codes.h"
#include "records/field_decoding.h"
#include "screen/message_dialog.h"

namespace hv {

void ReportWalkFailure(Run& run, int16_t slot, const std::string& dataPath, int16_t status,
                       int line) {
  ++run.failedFiles;
  const FileDef& file = run.data.model.fileDefs.at(slot);
  run.screen.msg.args[0] = KeyToText(run.data, run.data.model.keyBuffers.at(slot), slot);
  run.screen.msg.args[1] = file.name;
  run.screen.msg.args[2] = NumberText(file.lastOperation);
  run.screen.msg.args[3] = NumberText(status);
  run.screen.msg.lastStatus = status;
  ShowMessage(run.screen, 121);

  // Set before the report line is built from run.env, and cleared before the throw so that it does
  // not stay behind for a later error.
  run.env.values.errorContext = "reading " + dataPath;
  const std::string report =
      ErrorReportLine(run.env, run.env.os.clock.Now(), err::kDataFileRead, line, status);
  const int failed = AppendErrorReport(run.env, report);
  run.env.values.errorContext.clear();
  if (failed != 0) ThrowReportFailed(run, err::kDataFileRead, line, failed, "reading " + dataPath);
}

}  // namespace hv
