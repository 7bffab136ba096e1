/*
 * Walks one data file from its first step to a WalkOutcome: the definition is read, the file
 * opened read-only, and its records run through the export loop into the sink the caller makes. A
 * Watcher observes that loop, feeding the reject list, counting numbers too long for their
 * pictures and passing on progress. It ends the loop early by throwing, and ExportOpened turns the
 * exception into an outcome. Failures are told as text in outcome.problem; outcome.complete is set
 * only when both the loop and the reject list ended well.
 */
#include "apps/hvtool/export/export_walk.h"

#include <span>

#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/export/output_names.h"
#include "dictionary/data_file.h"
#include "dictionary/record_call.h"
#include "output/export_loop.h"
#include "output/reject_file.h"
#include "platform/errors.h"
#include "platform/record_codes.h"
#include "records/key_range.h"

namespace hv::tool {
namespace {

// "a" and "b" become "a; b". No messages give an empty text, which OpenForExport takes as the sign
// to report the status instead.
std::string Joined(const std::vector<std::string>& messages) {
  std::string text;
  for (const auto& m : messages) text += (text.empty() ? "" : "; ") + m;
  return text;
}

// Ends the walk from the observer: a stop signal came.
struct StopAsked {};
// Ends the walk from the observer: the reject list cannot be written.
struct RejectsFailed {
  std::string error;
};

// What hvtool does per record of the loop: the reject list, the numbers
// too long for their pictures, the progress and the stop signals every
// 1,024 records.
class Watcher : public output::ExportObserver {
 public:
  // Request, progress, rejects and table are kept as references and must outlive the watcher;
  // tooLong_ starts with one zero per column.
  Watcher(const WalkRequest& request, const WalkProgress& progress, RejectFile& rejects,
          const SqlTable& table, size_t columns, int64_t expected)
      : request_(request),
        progress_(progress),
        rejects_(rejects),
        table_(table),
        tooLong_(columns, 0),
        expected_(expected) {}

  output::Verdict BeforeRecord(int64_t) override { return output::Verdict::kWrite; }
  void Seen(int64_t number, std::string_view caption) override {
    std::string error;
    // An empty caption adds nothing to the list. A failed Add cannot be returned from here, so it
    // leaves the loop as an exception carrying its message.
    if (!caption.empty() && !rejects_.Add(table_, number, caption, error))
      throw RejectsFailed{error};
  }
  void Events(int64_t, std::span<const output::RecordEvent> events, std::string_view) override {
    // The event's field number is used directly as the index of the column's counter; events with
    // other problems are not counted.
    for (const output::RecordEvent& e : events)
      if (e.report.problem == NumberProblem::kTooShort) ++tooLong_[static_cast<size_t>(e.field)];
  }
  void Progress(int64_t done, int64_t, bool whole) override {
    // Noted before the early return, so that a walk ended by an exception can still tell how many
    // records were written.
    written_ = done;
    // The low ten bits are zero at multiples of 1,024: 2048 & 1023 is 0 and goes on, 2049 & 1023
    // is 1 and returns.
    if (whole || done == 0 || (done & 1023) != 0) return;
    if (progress_) progress_(done, expected_);
    if (request_.stopped && request_.stopped()) throw StopAsked{};
  }

  const std::vector<int64_t>& tooLong() const { return tooLong_; }
  int64_t written() const { return written_; }

 private:
  const WalkRequest& request_;
  const WalkProgress& progress_;
  RejectFile& rejects_;
  const SqlTable& table_;
  std::vector<int64_t> tooLong_;
  int64_t expected_;
  int64_t written_ = 0;
};

// What a text output writes besides the records, in the pieces' format.
TextOutput TextOf(const Model& model, const std::vector<ExportColumn>& columns,
                  const FormatOptions& rows, const SqlTable& table) {
  // This source and format serve only to produce the header, the insert start and the trailer; no
  // record is decoded through them.
  RecordSource source(model, kToolSlot, columns, rows.style, rows.blankAsNull);
  TableFormat format(rows, source, table);
  TextOutput text;
  text.pieces = PieceKindOf(rows);
  format.AppendStart(text.header);
  text.insertStart = format.insertStart();
  format.AppendEnd(text.trailer);
  return text;
}

// The outcome of a loop that ended by itself.
void Conclude(const output::ExportLoopResult& result, const std::string& breach,
              RejectFile& rejects, WalkOutcome& outcome) {
  // Checks run from the loop's own fault, through a failed walk, to the reject list; the first
  // that applies sets the problem and leaves complete unset.
  outcome.records = result.written;
  if (!result.fault.ok()) {
    outcome.problem = result.fault.context;
    return;
  }
  if (result.WalkFailed()) {
    const int16_t status = result.endStatus;
    // An I/O error, an end-of-file status or a reported breach marks the file as damaged; another
    // status only stops the reading.
    outcome.damaged = status == status::kIoError || status == status::kEndOfFile || !breach.empty();
    outcome.problem = "reading stopped after " + std::to_string(outcome.records) + " of " +
                      std::to_string(outcome.expected) + " records (status " +
                      std::to_string(status) + (breach.empty() ? "" : ": " + breach) + ")";
    return;
  }
  outcome.rejects = rejects.count();
  std::string error;
  // The list is finished only after a full walk, and its failure keeps the export from counting as
  // complete although the records were written.
  if (!rejects.Finish(error)) {
    outcome.problem = error;
    return;
  }
  outcome.complete = true;
}

// The records of the opened file through the loop.
void ExportOpened(ToolRun& t, const WalkRequest& request, const SinkMaker& makeSink,
                  const WalkProgress& progress, WalkOutcome& outcome) {
  DataRun& run = t.run;
  std::vector<ExportColumn> columns;
  std::string error;
  if (!ExportColumns(run.model, kToolSlot, columns, error, request.dates)) {
    outcome.problem = error;
    return;
  }
  std::string stat;
  StatFile(t, stat);
  const SqlTable table = DescribeTable(run.model, kToolSlot, columns, request.tableName,
                                       request.typed, stat, request.originalNames);
  const std::unique_ptr<output::RecordSink> sink =
      makeSink(SinkSpec{table, columns, TextOf(run.model, columns, request.rows, table)});
  const TablePieceFormat format(run.model, kToolSlot, columns, request.rows, table);
  RejectFile rejects(request.rejectsPath);
  Watcher watcher(request, progress, rejects, table, columns.size(), outcome.expected);
  RangeCursor cursor(run, t.report, kToolSlot);
  output::ExportLoopOptions options;
  options.jobs = request.jobs;
  // The watcher's exceptions leave ExportRecords without a result, so both handlers take the count
  // from watcher.written().
  try {
    const output::ExportLoopResult result =
        output::ExportRecords(cursor, format, *sink, watcher, options);
    Conclude(result, result.breach, rejects, outcome);
  } catch (const StopAsked&) {
    outcome.records = watcher.written();
    outcome.stopped = true;
    outcome.problem = "stopped after " + std::to_string(outcome.records) + " of " +
                      std::to_string(outcome.expected) + " records";
  } catch (const RejectsFailed& failed) {
    outcome.records = watcher.written();
    outcome.problem = failed.error;
  }
  // Runs after a stop or failure too, so the outcome names the columns with too long numbers met
  // so far; columns without any are left out.
  for (size_t k = 0; k < columns.size(); ++k)
    if (watcher.tooLong()[k] > 0)
      outcome.tooLong.emplace_back(columns[k].name, watcher.tooLong()[k]);
}

// The definition read and the file opened as the export opens it: its
// directory and its own name (not only the known 8.3 names), read-only, its
// real record length learnt. False with outcome.problem set.
bool OpenForExport(ToolRun& t, const WalkRequest& request, WalkOutcome& outcome) {
  DataRun& run = t.run;
  std::string error;
  if (!UsablePath(request.dataFile, error) ||
      !ReadDefinition(t, request.dictionary, request.definition, error, request.passthru)) {
    outcome.problem = error;
    return false;
  }
  if (const std::string fault = DataFileFault(t.files, request.dataFile); !fault.empty()) {
    outcome.problem = fault;
    return false;
  }
  FileDef& def = run.model.fileDefs.at(kToolSlot);
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  const std::string name = request.dataFile.substr(request.dataFile.rfind('/') + 1);
  std::string directory = DirectoryOf(request.dataFile);
  // Short names are filled with blanks to 13 characters: "METERS.DAT" gets three. Names of 13 or
  // more stay uncut. This must come after ReadDefinition and before OpenDataFile, which works from
  // the slot set up here.
  def.name = name.size() < 13 ? name + std::string(13 - name.size(), ' ') : name;
  run.model.filePaths.at(kToolSlot) = directory;
  OpenOptions options;
  options.mode = OpenMode::kReadOnly;
  const int16_t status = OpenDataFile(run, t.report, kToolSlot, directory, options);
  if (status != status::kOk) {
    // Messages gathered during the opening are preferred; the status text is used only when there
    // are none.
    const std::string why = Joined(t.TakeMessages());
    outcome.problem = why.empty() ? "cannot be opened (" + StatusText(status) + ")" : why;
    return false;
  }
  // Differing lengths do not stop the export: a definition of 128 bytes over records of 130 is
  // only noted in outcome.fit.
  if (def.definedRecLen != def.recLen)
    outcome.fit = "definition " + request.definition + " is " + std::to_string(def.definedRecLen) +
                  " bytes, the file's records are " + std::to_string(def.recLen);
  outcome.expected = FileStat(run, t.report, kToolSlot, "RECORDS").value;
  return true;
}

}  // namespace

// The file name without directory and last extension: "data/METERS.OLD.DAT" gives "METERS.OLD", a
// name without a dot stays whole, and ".DAT" gives an empty text.
std::string DataFileBase(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

WalkOutcome WalkDataFile(const WalkRequest& request, const SinkMaker& makeSink,
                         const WalkProgress& progress) {
  WalkOutcome outcome;
  // Long walks are read ahead on as many threads as format the records, as
  // hvexport reads them; one job is a walk without threads.
  ToolRun t(request.jobs > 1 ? request.jobs : 0);
  try {
    if (!OpenForExport(t, request, outcome)) return outcome;
    ExportOpened(t, request, makeSink, progress, outcome);
    CloseDataFile(t.run, kToolSlot);
  } catch (const FatalError& e) {
    // The error may come from CloseDataFile, after the export was already marked complete, so the
    // mark is taken back.
    outcome.complete = false;
    outcome.problem = "run-time error " + std::to_string(e.number());
    return outcome;
  }
  // The watcher reports only multiples of 1,024, so this call gives the final count: 2,500 records
  // are reported at 1,024, 2,048 and here.
  if (outcome.complete && progress) progress(outcome.records, outcome.expected);
  return outcome;
}

}  // namespace hv::tool
