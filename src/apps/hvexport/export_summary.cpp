/*
 * Composes the lines that tell how data files fared and chooses where they go. The functions
 * ending in Line build text from plain values; the Report functions write it to the diagnostics at
 * once or queue it in closingLines for the end, and some stay silent on a terminal. Along the way
 * they keep the run's counters: ReportPassedOver counts files and notes a missing dictionary, and
 * ReportIfNothingExported judges the run by those counts, so it belongs after the last file.
 */
#include "apps/hvexport/export_summary.h"

#include "apps/hvexport/dictionary_lookup.h"
#include "apps/hvexport/dictionary_messages.h"
#include "apps/hvexport/file_notes.h"
#include "dictionary/data_file.h"
#include "dictionary/record_call.h"
#include "environment/text_ops.h"
#include "platform/record_codes.h"

namespace hv {

namespace {

// Exactly 1 takes the singular, so 0 gives "0 records".
std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The three outcomes are tried in order: a walk ended early, a failed walk, then a text file that
// was written. The first two return with the text file left as it was.
std::string ExportSummaryLine(const std::string& dataPath, const FileExportResult& result,
                              int32_t records) {
  std::string line = "hvexport: " + dataPath + ": ";
  line += records < 0 ? std::string("records unknown") : Count(records, "record", "records");
  // 9 records and 4 lines give 5 missing. An unknown count gives 0, and a result of 0 or less adds
  // no text about missing records.
  const int64_t missing = records < 0 ? 0 : records - result.linesWritten;
  const std::string notWritten =
      missing > 0 ? " (" + Count(missing, "record", "records") + " not written)" : std::string();
  if (result.endedEarly) {
    line += ", the record manager ended the walk after " +
            Count(result.linesWritten, "line", "lines") + " (" +
            (missing > 0 ? Count(missing, "record", "records") + " not written, " : std::string()) +
            "although key 0 leaves no record out); " + result.textPath + " is left as it was; " +
            SalvageAdvice(dataPath);
    return line;
  }
  if (result.WalkFailed()) {
    line += ", the walk stopped at status " + std::to_string(result.endStatus) + " after " +
            Count(result.linesWritten, "line", "lines") + notWritten +
            (result.breach.empty() ? "" : ": " + result.breach) + "; " + result.textPath +
            " is left as it was";
    // Damage (an I/O error, a key order the file breaks): salvage saves what is readable.
    if (result.endStatus == status::kIoError || !result.breach.empty())
      line += "; " + SalvageAdvice(dataPath);
    return line;
  }
  // Reached when neither early return applied, so the text file holds this export's lines, even
  // after an abort.
  line += ", " + Count(result.linesWritten, "line", "lines") + " written to " + result.textPath;
  // An abort is tested before the null key explanation: the records after the stop were not
  // reached, so their absence says nothing about key 0. With 3 records and 1 line the text ends in
  // "aborted by the user (2 records not written)".
  if (result.aborted) {
    line += ", aborted by the user" + notWritten;
  } else if (missing > 0) {
    line += ", " + Count(missing, "record", "records") +
            " not in key 0 (a null key value leaves a record out)";
  }
  return line;
}

std::string PassedOverLine(const std::string& dataPath) {
  return "hvexport: " + dataPath + ": not exported, no usable definition in " + kDictionaryName;
}

void ReportExportSummary(Run& run, const std::string& listedName, const FileExportResult& result) {
  if (!run.env.os.headless) return;
  DictionaryMessages messages(run.screen);
  // The count comes from the file in kExportSlot, so that slot must still serve the file just
  // exported. If the statistics fail, -1 is passed on and the line says "records unknown" instead
  // of being dropped.
  const StatValue records = FileStat(run.data, messages, kExportSlot, "Records");
  std::string line = ExportSummaryLine(run.env.pass.DataDirectory() + listedName, result,
                                       records.status == status::kOk ? records.value : -1);
  const std::string fit = DefinitionFit(run, listedName);
  if (!fit.empty()) line += ", " + fit;
  run.env.os.diagnostics.WriteLine(line);
}

std::string NoKnownFileLine(const std::string& dataDirectory) {
  return "hvexport: no known data file in " +
         (dataDirectory.empty() ? std::string("the current directory") : dataDirectory);
}

// The fault is the rest of a sentence that begins with the directory, such as "does not exist".
std::string DataDirectoryFaultLine(const std::string& dataDirectory, const std::string& fault) {
  return "hvexport: the data directory " + dataDirectory + " " + fault + "; nothing was exported";
}

std::string MissingDataDirectoryLine(const std::string& dataDirectory) {
  return DataDirectoryFaultLine(dataDirectory, "does not exist");
}

void ReportDataDirectoryFault(Run& run, const std::string& dataDirectory,
                              const std::string& fault) {
  // A fault, not an empty suite: said on a terminal too (once it is the
  // shell's again), and the run's own end gives exit status 1.
  ++run.failedFiles;
  run.closingLines.push_back(DataDirectoryFaultLine(dataDirectory, fault));
}

// Leaves failedFiles alone: unlike a directory fault, finding no known file is not counted as a
// failure here.
void ReportNoKnownFile(Run& run) {
  if (!run.env.os.headless) return;
  run.env.os.diagnostics.WriteLine(NoKnownFileLine(run.env.pass.DataDirectory()));
}

std::string NotRegularLine(const std::string& dataPath, const std::string& kind) {
  return "hvexport: " + dataPath + ": not exported, not a regular file (" + kind + ")";
}

// Queued for the end in both modes. It does not raise passedOverFiles, so such a file alone does
// not make ReportIfNothingExported blame the dictionary.
void ReportNotRegular(Run& run, const std::string& listedName, const std::string& kind) {
  run.closingLines.push_back(NotRegularLine(run.env.pass.DataDirectory() + listedName, kind));
}

// The quotes make the blanks visible, and the trimmed name after them shows the form that is
// known.
std::string BlankedNameLine(const std::string& dataPath, const std::string& listedName) {
  return "hvexport: " + dataPath + ": not exported, the name \"" + listedName + "\" is not " +
         TrimText(Trim::kBoth, listedName) + " (blanks at its ends)";
}

void ReportBlankedName(Run& run, const std::string& listedName) {
  run.closingLines.push_back(
      BlankedNameLine(run.env.pass.DataDirectory() + listedName, listedName));
}

std::string MissingDictionaryLine(const std::string& dictionaryPath) {
  return "hvexport: the dictionary " + dictionaryPath +
         " does not exist; no data file can be exported";
}

namespace {

// The dictionary's path as the user would look for it.
std::string DictionaryPath(Run& run) {
  std::string path = run.env.os.files.Resolve(kDictionaryName);
  // A relative path gets the current directory put before it: "HV6CRET.FYL" in "/HOME/" becomes
  // "/HOME/HV6CRET.FYL". The directory must bring its own final slash, and front() needs a path
  // that is not empty.
  if (path.front() != '/') path = run.env.os.files.CurrentDirectory() + path;
  return path;
}

}  // namespace

void ReportPassedOver(Run& run, const std::string& listedName) {
  ++run.passedOverFiles;
  // The flag lets the missing dictionary be said and counted once: three files passed over for it
  // raise passedOverFiles by 3 but failedFiles by 1. Testing the flag first also spares the later
  // files the look at the disk.
  if (!run.missingDictionarySaid && !run.env.os.files.Exists(kDictionaryName)) {
    // Without the dictionary nothing can be exported: a fault of the run
    // (exit status 1), said before the files headless, and on a terminal
    // once it is the shell's again.
    run.missingDictionarySaid = true;
    ++run.failedFiles;
    const std::string path = DictionaryPath(run);
    if (run.env.os.headless) {
      run.env.os.diagnostics.WriteLine(MissingDictionaryLine(path));
    } else {
      run.closingLines.push_back(MissingDictionaryLine(path));
    }
  }
  if (!run.env.os.headless) return;
  run.env.os.diagnostics.WriteLine(PassedOverLine(run.env.pass.DataDirectory() + listedName));
}

std::string NoUsableDefinitionLine(const std::string& dictionaryPath,
                                   const std::string& dataDirectory) {
  return "hvexport: the dictionary " + dictionaryPath +
         " holds no usable definition of the known data files in " +
         (dataDirectory.empty() ? std::string("the current directory") : dataDirectory) +
         "; nothing was exported";
}

// Called too early, this could fail a run whose next file would still be exported. A missing
// dictionary has already raised failedFiles, so returning for it keeps one cause from counting
// twice.
void ReportIfNothingExported(Run& run) {
  // Known files there, none exported, and the dictionary there: it defines
  // none of them usably (empty, or garbage). The reader has shown its
  // messages for each; the run says it in one line and fails.
  if (run.exportedFiles > 0 || run.passedOverFiles == 0 || run.missingDictionarySaid) return;
  ++run.failedFiles;
  const std::string line =
      NoUsableDefinitionLine(DictionaryPath(run), run.env.pass.DataDirectory());
  if (run.env.os.headless) {
    run.env.os.diagnostics.WriteLine(line);
  } else {
    run.closingLines.push_back(line);
  }
}

}  // namespace hv
