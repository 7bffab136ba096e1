/*
 * Formats the report line of a fatal error and appends it to the report file. ErrorReportLine only
 * builds text from the run and its arguments; AppendErrorReport does the writing, through the
 * kErrorReport channel, to the path ErrorReportPath gives. Failures come back as error numbers,
 * which ErrorName can put into words.
 */
#include "apps/hvexport/error_report.h"

#include <cstdio>

#include "environment/text_ops.h"
#include "platform/errors.h"

namespace hv {

namespace {

// The `*` in the format takes its width from the argument before the value, so widthLast precedes
// c. 3, 1, 2026 with '-' and 4 gives "03-01-2026"; 9, 30, 0 with ':' and 2 gives "09:30:00".
std::string TwoDigits(int a, int b, int c, char sep, int widthLast) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d%c%02d%c%0*d", a, sep, b, sep, widthLast, c);
  return text;
}

}  // namespace

std::string ErrorReportLine(const RunEnv& run, const DateTime& now, int errorNumber, int errorLine,
                            int16_t status) {
  // Fields carry no labels, so position alone identifies them; the empty string must stay to keep
  // the status thirteenth.
  const std::string fields[] = {
      run.pass.TextOrEmpty(PassParams::kHeadingTitle),
      run.pass.TextOrEmpty(PassParams::kHeadingCentre),
      run.pass.TextOrEmpty(PassParams::kHeadingRight),
      run.values.siteName,
      TwoDigits(now.month, now.day, now.year, '-', 4),
      TwoDigits(now.hour, now.minute, now.second, ':', 2),
      run.values.programTitle,
      run.values.versionText,
      NumberText(errorNumber),
      NumberText(errorLine),
      run.values.errorContext,
      std::string(),
      NumberText(status),
  };
  std::string line;
  for (const std::string& field : fields) {
    // Even an empty field adds two quotes, so the line is empty only before the first field.
    if (!line.empty()) line += ',';
    line += '"';
    line += field;
    line += '"';
  }
  line += "\r\n";
  return line;
}

std::string ErrorReportPath(const RunEnv& run) {
  // No separator is added: the directory must end in its own slash, as "data/" does.
  return run.pass.TextOrEmpty(run.values.errorLogParam) + run.values.errorLogName;
}

int AppendErrorReport(RunEnv& run, const std::string& line) {
  int result = run.channels.Open(channel::kErrorReport, ErrorReportPath(run), ChannelMode::kAppend);
  if (result != 0) return result;
  result = run.channels.Write(channel::kErrorReport, line);
  // Closes even after a failed write, so the channel is not left open; the write's error then
  // takes precedence over the close's.
  const int closed = run.channels.Close(channel::kErrorReport);
  return result != 0 ? result : closed;
}

std::string ErrorName(int errorNumber) {
  switch (errorNumber) {
    case err::kInvalidArgument:
      return "invalid argument";
    case err::kOverflow:
      return "overflow";
    case err::kOutOfMemory:
      return "out of memory";
    case err::kSubscriptRange:
      return "subscript out of range";
    case err::kDeviceFault:
      return "device fault";
    case err::kOutOfPaper:
      return "out of paper";
    case err::kFileNotFound:
      return "file not found";
    case err::kBadFileMode:
      return "bad file mode";
    case err::kFileAlreadyOpen:
      return "file already open";
    case err::kDeviceIo:
      return "device I/O error";
    case err::kFileExists:
      return "file already exists";
    case err::kDiskFull:
      return "disk full";
    case err::kInputPastEnd:
      return "input past end of file";
    case err::kBadFileName:
      return "bad file name";
    case err::kPermissionDenied:
      return "permission denied";
    case err::kPathNotFound:
      return "path not found";
    case err::kDefinitionError:
      return "error in a file definition";
    case err::kDataFileOpen:
      return "data file cannot be opened";
    default:
      return "error " + std::to_string(errorNumber);
  }
}

}  // namespace hv
