/*
 * Salvages one data file into a new one and returns the report and exit status. The paths are
 * checked before anything is read, then the first bytes decide whether the source goes to the
 * engine's recovery or to the genuine reader. Both paths record what they find in one
 * SalvageTally, from which the status and report are made at the end, so whatever a path leaves
 * unset there is missing from the report.
 */
#include "apps/hvtool/data/salvage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "apps/hvtool/data/salvage_engine.h"
#include "apps/hvtool/data/salvage_output.h"
#include "apps/hvtool/data/salvage_tally.h"
#include "genuine/salvage_reader.h"

namespace hv::tool {
namespace {

// One of the engine's own files: SQLite's header, or (its first page
// damaged) whole pages of the engine's size whose second is a b-tree page,
// which no genuine file's page at that offset is (its header begins with
// the high byte of a page number, 0).
bool IsEngineFile(const std::string& path) {
  constexpr off_t kEnginePage = 16384;
  unsigned char head[16] = {}, second = 0;
  struct stat st {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool read = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
  // The file must be at least two whole pages, 32768 bytes, before the first byte of the second
  // page, at offset 16384, is looked at.
  const bool paged = ::fstat(fd, &st) == 0 && st.st_size >= 2 * kEnginePage &&
                     st.st_size % kEnginePage == 0 && ::pread(fd, &second, 1, kEnginePage) == 1;
  ::close(fd);
  // Sixteen bytes are compared because the zero that ends the literal is part of SQLite's header.
  if (read && std::memcmp(head, "SQLite format 3", 16) == 0) return true;
  const bool genuine = head[0] == 'F' && head[1] == 'C';
  // These are the type bytes of SQLite's b-tree pages: inner and leaf pages of indexes (2 and 10)
  // and of tables (5 and 13).
  return read && paged && !genuine &&
         (second == 0x02 || second == 0x05 || second == 0x0A || second == 0x0D);
}

std::string Describe(const genuine::Layout& layout) {
  const std::string version = layout.format == genuine::Format::kPre6 ? "5.x"
                              : layout.version == 0x0610              ? "6.1"
                                                                      : "6.0";
  return "genuine " + version + " file, page size " + std::to_string(layout.pageSize) +
         ", record length " + std::to_string(layout.recordLength) +
         (layout.variable ? " and a variable part" : "");
}

void SalvageGenuine(const SalvageRequest& request, SalvageTally& tally) {
  genuine::SalvageReader reader;
  genuine::SalvageOptions options;
  options.definition = request.definition;
  options.keepDoubtful = request.keepDoubtful;
  const int16_t status = reader.Open(request.source, options);
  const genuine::SalvageFindings& found = reader.findings();
  // Copied already here so that a failed open still reports its notes; they are taken again after
  // the read.
  tally.notes = found.notes;
  if (status != 0) {
    tally.fatal = reader.message();
    return;
  }
  tally.what = Describe(reader.layout());
  SalvageOutput output(request.destination, tally);
  // The output is started before the records are read because the callback adds each one to it as
  // it comes.
  if (!output.Begin(reader.target())) return;
  reader.Read(
      [&output](uint64_t offset, const std::string& record) { output.Add(offset, record); });
  tally.notes = found.notes;
  tally.pagesKnown = true;
  tally.pagesRead = found.dataPages;
  tally.skippedPages = found.skippedPages;
  tally.countKnown = found.countKnown;
  tally.countCurrent = found.countCurrent;
  tally.claimed = found.claimedRecords;
  tally.doubtful = found.doubtful;
  tally.doubtfulKept = request.keepDoubtful;
  tally.brokenChains = found.brokenChains;
  output.Finish();
}

// What stops a salvage before it reads: the files named.
std::string CheckPaths(const SalvageRequest& request) {
  struct stat source {
  }, target{};
  if (::stat(request.source.c_str(), &source) != 0)
    return "cannot read " + request.source + ": " + std::strerror(errno);
  if (!S_ISREG(source.st_mode)) return request.source + " is not a regular file";
  // The explicit length makes the zero byte part of the set searched for, next to the blank.
  if (request.destination.find_first_of(std::string(" \0", 2)) != std::string::npos)
    return request.destination + ": the engine's file names cannot hold blanks";
  // lstat does not follow links, so even a link that leads nowhere counts as existing.
  if (::lstat(request.destination.c_str(), &target) == 0)
    return request.destination + " exists: salvage writes only a new file";
  // The side files are checked before the work starts, so a leftover report or duplicates file
  // stops the run early.
  for (const char* suffix : {".salvage.txt", ".duplicates"})
    if (::lstat((request.destination + suffix).c_str(), &target) == 0)
      return request.destination + suffix + " exists: salvage writes only new files";
  return {};
}

}  // namespace

// When the paths are refused, exitStatus keeps its initial 2 and the report carries the reason, so
// the caller treats this like an unreadable file. An empty reportPath tells it that no report file
// was written.
SalvageResult SalvageFile(const SalvageRequest& request) {
  SalvageTally tally;
  tally.source = request.source;
  tally.destination = request.destination;
  SalvageResult result;
  const std::string problem = CheckPaths(request);
  if (!problem.empty()) {
    tally.fatal = problem;
    result.report = tally.Report();
    return result;
  }
  if (IsEngineFile(request.source))
    SalvageEngine(request.source, request.destination, request.definition, request.keepDoubtful,
                  tally);
  else
    SalvageGenuine(request, tally);
  result.exitStatus = tally.ExitStatus();
  result.report = tally.Report();
  // Beside the new file only: a salvage that wrote none can be run again
  // (with a definition, say) at once.
  const std::string path = request.destination + ".salvage.txt";
  if (result.exitStatus != 2 && WriteNewFile(path, result.report)) result.reportPath = path;
  return result;
}

}  // namespace hv::tool
