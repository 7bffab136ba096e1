#include "apps/hvtool/export/export_walk.h"

#include <array>

#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/data/reject_file.h"
#include "dictionary/data_file.h"
#include "dictionary/record_call.h"
#include "engine/walk_check.h"
#include "platform/errors.h"
#include "platform/record_codes.h"
#include "records/key_range.h"

namespace hv::tool {
namespace {

std::string Joined(const std::vector<std::string>& messages) {
  std::string text;
  for (const auto& m : messages) text += (text.empty() ? "" : "; ") + m;
  return text;
}

// The range's end as the record layer says it.
}  // namespace

std::string DataFileBase(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

WalkOutcome WalkDataFile(const WalkRequest& request, RecordSink& sink,
                         const WalkProgress& progress) {
  WalkOutcome outcome;
  ToolRun t;
  DataRun& run = t.run;
  std::string error;
  if (!UsablePath(request.dataFile, error) ||
      !ReadDefinition(t, request.dictionary, request.definition, error, request.passthru)) {
    outcome.problem = error;
    return outcome;
  }
  if (const std::string fault = DataFileFault(t.files, request.dataFile); !fault.empty()) {
    outcome.problem = fault;
    return outcome;
  }
  // The file as the export opens it: its directory and its own name (not
  // only the known 8.3 names), read-only, its real record length learnt.
  FileDef& def = run.model.fileDefs.at(kToolSlot);
  const std::string name = request.dataFile.substr(request.dataFile.rfind('/') + 1);
  std::string directory = DirectoryOf(request.dataFile);
  def.name = name.size() < 13 ? name + std::string(13 - name.size(), ' ') : name;
  run.model.filePaths.at(kToolSlot) = directory;
  std::string options = "00020";
  int16_t status = status::kOk;
  try {
    OpenDataFile(run, status, kToolSlot, directory, options);
    if (status != status::kOk) {
      const std::string why = Joined(t.TakeMessages());
      outcome.problem = why.empty() ? "cannot be opened (" + StatusText(status) + ")" : why;
      return outcome;
    }
    if (def.definedRecLen != def.recLen)
      outcome.fit = "definition " + request.definition + " is " +
                    std::to_string(def.definedRecLen) + " bytes, the file's records are " +
                    std::to_string(def.recLen);
    int16_t statStatus = status::kOk;
    outcome.expected = FileStat(run, kToolSlot, "RECORDS", statStatus);

    std::vector<ExportColumn> columns;
    if (!ExportColumns(run.model, kToolSlot, columns, error, request.dates)) {
      outcome.problem = error;
      int16_t closed = 0;
      CloseDataFile(run, closed, kToolSlot);
      return outcome;
    }
    std::string stat;
    StatFile(t, stat);
    const SqlTable table = DescribeTable(run.model, kToolSlot, columns, request.tableName,
                                         request.typed, stat, request.originalNames);
    RecordSource source(run.model, kToolSlot, columns, request.style, request.blankAsNull);
    RejectFile rejects(request.rejectsPath);
    if (!sink.Start(source, table, error)) {
      outcome.problem = error;
      int16_t closed = 0;
      CloseDataFile(run, closed, kToolSlot);
      return outcome;
    }
    std::array<std::string, 3>& keys = run.model.keyTexts.at(kToolSlot);
    keys[0].clear();
    keys[1].clear();
    run.msg.lastStatus = 0;
    const ReadStatus start = StartRange(run, kToolSlot, RangeMode::kBegin, keys[0], keys[1]);
    status = start.code();
    if (start.foundNothing()) run.msg.lastStatus = start.managerStatus();
    bool ended = false;
    if (status == -1 && run.msg.lastStatus == status::kEndOfFile) ended = true;  // no records
    // Every record the walk hands out goes through its check, as hvexport's
    // do: the first that breaks it ends the walk with status 2.
    std::string statAnswer;
    StatAnswer(run, kToolSlot, statAnswer);
    engine::WalkCheck check(statAnswer, def.keyNumber);
    std::string breach;
    const auto admit = [&] {
      const engine::WalkCheck::Breach found = check.Admit(run.model.keyBuffers.at(kToolSlot));
      if (found == engine::WalkCheck::Breach::kNone) return;
      breach = check.Describe(found);
      status = status::kIoError;
    };
    if (status == status::kOk) admit();
    bool sinkFailed = false;
    while (status == status::kOk) {
      source.Decode(run.model.recordBuffers.at(kToolSlot));
      if (!sink.Record(source, error) ||
          (source.rejectedInRecord() > 0 &&
           !rejects.Add(source, table, outcome.records + 1, error))) {
        sinkFailed = true;
        break;
      }
      ++outcome.records;
      if ((outcome.records & 1023) == 0) {
        if (progress) progress(outcome.records, outcome.expected);
        if (request.stopped && request.stopped()) {
          outcome.stopped = true;
          break;
        }
      }
      const ReadStatus next = NextInRange(run, kToolSlot, keys[0]);
      status = next.code();
      if (next.rangeDone()) {
        ended = true;
        break;
      }
      if (status == status::kOk) admit();
    }
    // The end of the file found before its last record (a damaged page can
    // do that) over a key that leaves no record out: the walk ended early.
    int32_t held = 0;
    if (ended && !sinkFailed && KeyHoldsEveryRecord(run, kToolSlot, def.keyNumber, held) &&
        held > outcome.records) {
      ended = false;
      status = status::kEndOfFile;
    }
    int16_t closed = 0;
    CloseDataFile(run, closed, kToolSlot);
    for (size_t k = 0; k < columns.size(); ++k)
      if (source.tooLong()[k] > 0)
        outcome.tooLong.emplace_back(columns[k].name, source.tooLong()[k]);
    if (sinkFailed) {
      sink.Abandon();
      outcome.problem = error;
      return outcome;
    }
    if (outcome.stopped) {
      sink.Abandon();
      outcome.problem = "stopped after " + std::to_string(outcome.records) + " of " +
                        std::to_string(outcome.expected) + " records";
      return outcome;
    }
    if (!ended) {
      sink.Abandon();
      const int16_t stopped = status == -1 ? run.msg.lastStatus : status;
      outcome.damaged =
          stopped == status::kIoError || stopped == status::kEndOfFile || !breach.empty();
      outcome.problem = "reading stopped after " + std::to_string(outcome.records) + " of " +
                        std::to_string(outcome.expected) + " records (status " +
                        std::to_string(status == -1 ? run.msg.lastStatus : status) +
                        (breach.empty() ? "" : ": " + breach) + ")";
      return outcome;
    }
    outcome.rejects = rejects.count();
    if (!sink.Finish(error) || !rejects.Finish(error)) {
      outcome.problem = error;
      return outcome;
    }
  } catch (const FatalError& e) {
    sink.Abandon();
    outcome.problem = "run-time error " + std::to_string(e.number());
    return outcome;
  }
  if (progress) progress(outcome.records, outcome.expected);
  outcome.complete = true;
  return outcome;
}

}  // namespace hv::tool
