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

ConvertOutcome Fail(std::string message) {
  ConvertOutcome out;
  out.message = std::move(message);
  return out;
}

std::string Status(int16_t status) { return "status " + std::to_string(status); }

}  // namespace

ConvertOutcome ConvertGenuineFile(const std::string& source, const std::string& destination,
                                  bool replace,
                                  const std::function<void(int64_t, int64_t)>& progress) {
  genuine::Reader reader;
  if (reader.Open(source) != 0) return Fail(source + ": " + reader.message());
  const genuine::Layout& layout = reader.layout();
  const engine::FileLayout target = genuine::EngineLayoutOf(layout);
  for (size_t k = 0; k < target.keys.size(); ++k)
    if (!genuine::KeyUsable(target.keys[k]))
      return Fail(source + ": key " + std::to_string(k) +
                  " has a type the engine's files cannot order");
  if (layout.recordLength < engine::kMinRecordLength ||
      layout.recordLength > engine::kMaxRecordLength)
    return Fail(source + ": record length " + std::to_string(layout.recordLength) +
                " does not fit the engine's files");
  if (destination.find_first_of(std::string(" \0", 2)) != std::string::npos)
    return Fail(destination + ": the engine's file names cannot hold blanks");
  const HostFileStatus info = StatusOfHostFile(destination);
  if (info.exists && info.directory)
    return Fail(destination + " is a directory: name the new data file itself");
  if (info.exists && !replace) return Fail(destination + " exists (--replace replaces it)");

  // Built under a temporary name of its own beside the destination.
  ReplacementFile fresh;
  if (const int made = fresh.Create(destination); made != 0)
    return Fail(destination + ": cannot create the new file (error " + std::to_string(made) + ")");
  NewEngineFile temp(fresh.path());
  if (int16_t st = temp.Create(engine::CreateStructureOf(target), true))
    return Fail(destination + ": cannot create the new file (" + Status(st) + ")");
  // Every record in physical order, read whole where the scan stands.
  std::string record, failed;
  int16_t refused = status::kOk;
  uint32_t count = 0;
  int stoppedBy = 0;
  const int16_t scanned = reader.Scan([&](uint32_t address, const uint8_t*) {
    if (!failed.empty() || refused != status::kOk || stoppedBy != 0) return;
    if ((stoppedBy = StopSignalAt(count)) != 0) return;
    if (reader.ReadWhole(address, record) != 0) {
      failed = reader.message();
      return;
    }
    refused = temp.Insert(record, temp.added());
    count += refused == status::kOk;
    if (progress && (count & 1023) == 0) progress(count, layout.recordCount);
  });
  if (stoppedBy != 0) {
    ConvertOutcome out = Fail(destination + " not complete");
    out.stoppedBy = stoppedBy;
    return out;
  }
  if (scanned != 0 || !failed.empty())
    return Fail(source + ": " + (failed.empty() ? reader.message() : failed));
  if (refused != status::kOk)
    return Fail(destination + ": a record was refused (" + Status(refused) + ")");
  if (int16_t st = temp.Finish())
    return Fail(destination +
                (st == status::kDuplicateKey ? ": a record was refused ("
                                             : ": the new file could not be completed (") +
                Status(st) + ")");
  if (const int put = fresh.Commit(replace); put != 0)
    return Fail(destination + (put == err::kFileExists ? " exists (--replace replaces it)"
                                                       : ": cannot put the new file in place"));
  ConvertOutcome out;
  out.done = true;
  out.records = count;
  return out;
}

}  // namespace hv::tool
