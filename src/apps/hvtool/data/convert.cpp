/*
 * Checks the source and the destination first, so that a refusal for either comes before a file is
 * made. CopyRecords then feeds the scan's records to the new file and notes in a Copied why it
 * ended. ConvertGenuineFile looks at those causes in a fixed order: a stop, a source that could
 * not be read, a record the new file refused. Only after that are the new file finished and the
 * destination touched, in that order.
 */
#include "apps/hvtool/data/convert.h"

#include "apps/hvtool/data/new_engine_file.h"
#include "apps/hvtool/stopping.h"
#include "engine/file_layout.h"
#include "engine/record_engine.h"
#include "genuine/genuine_file.h"
#include "genuine/reader.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"
#include "platform/replacement_file.h"

namespace hv::tool {
namespace {

// An outcome built here is a failure because done keeps its default, false.
ConvertOutcome Fail(std::string message) {
  ConvertOutcome out;
  out.message = std::move(message);
  return out;
}

std::string Status(int16_t status) { return "status " + std::to_string(status); }

// Why the source cannot be converted to the destination; empty when it can.
std::string Unconvertible(const std::string& source, const std::string& destination, bool replace,
                          const genuine::Layout& layout, const engine::FileLayout& target) {
  // One key that cannot be ordered refuses the whole file, since the new file has to carry every
  // key of the old one.
  for (size_t k = 0; k < target.keys.size(); ++k)
    if (!genuine::KeyUsable(target.keys[k]))
      return source + ": key " + std::to_string(k) + " has a type the engine's files cannot order";
  if (layout.recordLength < engine::kMinRecordLength ||
      layout.recordLength > engine::kMaxRecordLength)
    return source + ": record length " + std::to_string(layout.recordLength) +
           " does not fit the engine's files";
  // The explicit length 2 keeps the NUL in the set that is searched; built from the bare literal,
  // the string would end after the blank.
  if (destination.find_first_of(std::string(" \0", 2)) != std::string::npos)
    return destination + ": the engine's file names cannot hold blanks";
  const HostFileStatus info = StatusOfHostFile(destination);
  // Tested ahead of the replace check, so that --replace cannot get past it.
  if (info.exists && info.directory)
    return destination + " is a directory: name the new data file itself";
  if (info.exists && !replace) return destination + " exists (--replace replaces it)";
  return {};
}

// What the scan of the records into the new file came to.
struct Copied {
  int16_t scanned = 0;            // the scan's own status
  std::string failed;             // why a record could not be read whole
  int16_t refused = status::kOk;  // the new file's status for a record
  uint32_t count = 0;             // records inserted
  int stoppedBy = 0;              // the stop signal that ended the scan
};

// Every record in physical order, read whole where the scan stands, into
// the new file.
Copied CopyRecords(genuine::Reader& reader, NewEngineFile& temp,
                   const std::function<void(int64_t, int64_t)>& progress) {
  Copied c;
  std::string record;
  const int64_t all = reader.layout().recordCount;
  c.scanned = reader.Scan([&](uint32_t address, const uint8_t*) {
    // The callback returns nothing to the scan, so after the first failure, refusal or stop the
    // remaining records are passed over here. This also keeps the first cause from being
    // overwritten.
    if (!c.failed.empty() || c.refused != status::kOk || c.stoppedBy != 0) return;
    // Asked before the record is read, so that a stop falls between two records.
    if ((c.stoppedBy = StopSignalAt(c.count)) != 0) return;
    if (reader.ReadWhole(address, record) != 0) {
      c.failed = reader.message();
      return;
    }
    c.refused = temp.Insert(record, temp.added());
    // Adds 1 only for an accepted record.
    c.count += c.refused == status::kOk;
    // Due when the low ten bits of the count are zero: 3,000 accepted records are reported at
    // 1,024 and 2,048, with no call at the end.
    if (progress && (c.count & 1023) == 0) progress(c.count, all);
  });
  return c;
}

}  // namespace

ConvertOutcome ConvertGenuineFile(const std::string& source, const std::string& destination,
                                  bool replace,
                                  const std::function<void(int64_t, int64_t)>& progress) {
  genuine::Reader reader;
  if (reader.Open(source) != 0) return Fail(source + ": " + reader.message());
  const engine::FileLayout target = genuine::EngineLayoutOf(reader.layout());
  if (std::string why = Unconvertible(source, destination, replace, reader.layout(), target);
      !why.empty())
    return Fail(std::move(why));

  // Built under a temporary name of its own beside the destination.
  ReplacementFile fresh;
  if (const int made = fresh.Create(destination); made != 0)
    return Fail(destination + ": cannot create the new file (error " + std::to_string(made) + ")");
  // Declared after fresh, so on every return temp is destroyed first, before the owner of the
  // temporary name.
  NewEngineFile temp(fresh.path());
  if (int16_t st = temp.Create(engine::CreateStructureOf(target), true))
    return Fail(destination + ": cannot create the new file (" + Status(st) + ")");
  const Copied copied = CopyRecords(reader, temp, progress);
  // Tested before the scan's own status, so that a stopped run is told as stopped even if the scan
  // also came back with an error.
  if (copied.stoppedBy != 0) {
    ConvertOutcome out = Fail(destination + " not complete");
    out.stoppedBy = copied.stoppedBy;
    return out;
  }
  // A record that could not be read has its message saved in failed at that moment; when failed is
  // empty the scan itself went wrong and the reader still holds the reason.
  if (copied.scanned != 0 || !copied.failed.empty())
    return Fail(source + ": " + (copied.failed.empty() ? reader.message() : copied.failed));
  if (copied.refused != status::kOk)
    return Fail(destination + ": a record was refused (" + Status(copied.refused) + ")");
  // A duplicate key can come to light as late as this, and is then worded like a record that
  // Insert refused.
  if (int16_t st = temp.Finish())
    return Fail(destination +
                (st == status::kDuplicateKey ? ": a record was refused ("
                                             : ": the new file could not be completed (") +
                Status(st) + ")");
  // The destination may have appeared while the records were copied, so its existence is handled
  // here a second time.
  if (const int put = fresh.Commit(replace); put != 0)
    return Fail(destination + (put == err::kFileExists ? " exists (--replace replaces it)"
                                                       : ": cannot put the new file in place"));
  ConvertOutcome out;
  out.done = true;
  out.records = copied.count;
  return out;
}

}  // namespace hv::tool
