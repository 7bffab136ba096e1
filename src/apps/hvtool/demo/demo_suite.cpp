/*
 * Writes the sample suite: first the directory and the bundled files, then the data files, made by
 * several workers at once. The data directory is read back from the passthru file in the suite, so
 * the bundled files have to be written before it is asked for. Each data file is built under a
 * temporary name from its dictionary definition, filled by a record maker through a bulk load, and
 * put in place at the end. Errors travel as text: a worker leaves its own in the outcome of its
 * file, and WriteDemoSuite returns the first in name order.
 */
#include "apps/hvtool/demo/demo_suite.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/demo/bundled_files.h"
#include "apps/hvtool/demo/demo_files.h"
#include "apps/hvtool/stopping.h"
#include "engine/bulk_load.h"
#include "environment/immediate_end.h"
#include "environment/passthru.h"
#include "platform/executor.h"
#include "platform/record_codes.h"
#include "platform/replacement_file.h"
#include "platform/shell.h"
#include "screen/message_source.h"

namespace hv::tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMessageSource = "messages.txt";
constexpr const char* kMessageFile = "HVHELP.DAT";
constexpr const char* kDictionary = "HV6CRET.FYL";

bool WriteFile(const std::string& path, std::string_view bytes, std::string& error) {
  const int failed = ReplaceFileContent(path, bytes);
  if (failed != 0) error = "cannot write " + path + " (error " + std::to_string(failed) + ")";
  return failed == 0;
}

// The bundled files as they are, and the message file built from the
// bundled message texts.
bool WriteSuiteFiles(const std::string& dir, std::string& error) {
  for (const BundledFile& f : BundledDemoFiles()) {
    // The message source is not copied under its own name; it is parsed and compiled, and the
    // result is written as kMessageFile.
    if (f.name == kMessageSource) {
      std::vector<MessageText> messages;
      std::string bytes;
      if (!ParseMessageSource(std::string(f.bytes), messages, error) ||
          !BuildMessageFile(messages, bytes, error)) {
        error.insert(0, "the bundled message texts: ");
        return false;
      }
      if (!WriteFile(dir + kMessageFile, bytes, error)) return false;
    } else if (!WriteFile(dir + std::string(f.name), f.bytes, error)) {
      return false;
    }
  }
  return true;
}

// An empty list wants all files. A name in the list that matches no data file has no effect and
// gives no error.
bool Wanted(const DemoSuiteOptions& options, std::string_view name) {
  if (options.only.empty()) return true;
  for (const std::string& n : options.only)
    if (n == name) return true;
  return false;
}

// How many records a worker makes between two progress calls.
constexpr int64_t kRecordsTold = 4096;

// Creates the data file and fills it by one bulk load.
bool FillDataFile(ToolRun& t, const std::string& dir, const std::string& path,
                  std::string_view name, const DemoScale& scale,
                  const std::function<void(int64_t)>& onRecords, std::string& error) {
  // Fills kToolSlot of the run's model, from which both the layout and CreateStructure below work,
  // so it has to come first.
  if (!ReadDefinition(t, dir + kDictionary, std::string(name), error)) return false;
  const DemoLayout layout(t.run.model, kToolSlot);
  const std::unique_ptr<RecordMaker> maker = MakeRecordMaker(name, layout, scale);
  // Made under a temporary name beside it, in place once every record is in.
  ReplacementFile fresh;
  if (const int made = fresh.Create(path); made != 0) {
    error = path + " could not be created (error " + std::to_string(made) + ")";
    return false;
  }
  int16_t status = CreateFile(t, fresh.path(), CreateStructure(t, 0), false);
  if (status != status::kOk) {
    error = path + " could not be created (status " + std::to_string(status) + ")";
    return false;
  }
  // Held by pointer so that the load can be destroyed before the file is put in place, ahead of
  // the end of this function.
  auto owned = std::make_unique<engine::BulkLoad>();
  engine::BulkLoad& load = *owned;
  status = load.Begin(fresh.path());
  if (status != status::kOk) {
    error = path + " could not be opened (status " + std::to_string(status) + ")";
    return false;
  }
  std::string buffer(layout.recordLength(), '\0');
  int64_t i = 0;
  // The increment also runs after a failed Add, so i is then the number of the refused record
  // counted from 1: a failure at index 4 leaves 5.
  for (; status == status::kOk && i < scale.records; ++i) {
    if (const int signal = StopSignalAt(i); signal != 0) {
      error = path + ": stopped by " + SignalName(signal);
      return false;
    }
    // The buffer is used for all records, and makers skip some fields, so without this a record
    // would keep values of the one before.
    layout.Clear(buffer.data());
    maker->Make(i, buffer.data());
    // The tag i + 1 is the record's number counted from 1. It comes back as refusedTag when Finish
    // finds a duplicate key, so both kinds of failure report the same sort of number.
    status = load.Add(buffer.data(), buffer.size(), i + 1);
    if (onRecords && (i + 1) % kRecordsTold == 0) onRecords(kRecordsTold);
  }
  // Reports what is left after the last full batch: 10000 records give two calls of 4096 and one
  // of 1808.
  if (onRecords && status == status::kOk && i % kRecordsTold != 0) onRecords(i % kRecordsTold);
  if (status == status::kOk) {
    status = load.Finish();
    if (status == status::kDuplicateKey) i = load.refusedTag();
  }
  if (status != status::kOk) {
    error = path + ": the insert of record " + std::to_string(i) +
            " (counting from 1) gave status " + std::to_string(status);
    return false;
  }
  owned.reset();
  if (const int put = fresh.Commit(); put != 0) {
    error = path + " could not be put in place (error " + std::to_string(put) + ")";
    return false;
  }
  return true;
}

}  // namespace

// The file name is appended to dir as it is, so dir must end in "/". A data directory starting
// with "/" is taken as absolute; anything else is put behind dir, and an empty one gives dir
// itself.
std::string DemoDataDirectory(const std::string& dir, std::string& error) {
  ToolRun t;
  try {
    ReadPassthru(t.run.env, dir + kPassthruFileName);
  } catch (const ImmediateEnd&) {
    error = dir + kPassthruFileName + " is unusable";
    return {};
  }
  const std::string data = t.run.env.pass.TextOrEmpty(PassParams::kDataDirectory);
  return !data.empty() && data.front() == '/' ? data : dir + data;
}

namespace {

// The suite's directory and its data directory made, the suite's files
// written; dir ends in "/", and so does dataDir.
bool MakeSuiteDirectories(const DemoSuiteOptions& options, std::string& dir, std::string& dataDir,
                          std::string& error) {
  dir = options.dir.empty() ? "./" : options.dir;
  if (dir.back() != '/') dir += '/';
  std::error_code ec;
  // create_directories also returns false when the directory is already there, so ec is what tells
  // a failure.
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot make " + dir + ": " + ec.message();
    return false;
  }
  if (!WriteSuiteFiles(dir, error)) return false;
  dataDir = DemoDataDirectory(dir, error);
  if (dataDir.empty()) return false;
  if (!dataDir.ends_with('/')) {
    error = "the data directory \"" + dataDir + "\" of " + dir + "HVPASS does not end in /";
    return false;
  }
  fs::create_directories(dataDir, ec);
  if (ec) {
    error = "cannot make " + dataDir + ": " + ec.message();
    return false;
  }
  return true;
}

// The names of the data files to make, each path checked.
bool WantedNames(const DemoSuiteOptions& options, const std::string& dataDir,
                 std::vector<std::string_view>& names, std::string& error) {
  for (std::string_view name : DemoFileNames()) {
    if (!Wanted(options, name)) continue;
    // Checked for all wanted files before a worker starts, so an unusable path stops the run
    // before a data file is made.
    if (!UsablePath(dataDir + std::string(name) + ".DAT", error)) return false;
    names.push_back(name);
  }
  return true;
}

}  // namespace

bool WriteDemoSuite(const DemoSuiteOptions& options,
                    const std::function<void(const DemoFileDone&)>& onFile, std::string& error) {
  std::string dir, dataDir;
  if (!MakeSuiteDirectories(options, dir, dataDir, error)) return false;
  std::vector<std::string_view> names;
  if (!WantedNames(options, dataDir, names, error)) return false;

  // The files are independent: workers take them in turn, each with a run
  // and a record engine of its own.
  struct Outcome {
    bool ok = false;
    std::string error;
  };
  // Sized once and not resized afterwards. A worker writes just the entries whose index it took,
  // so they need no lock.
  std::vector<Outcome> outcomes(names.size());
  std::atomic<size_t> next{0};
  std::mutex told;
  auto work = [&] {
    ToolRun t;
    // The atomic increment hands each index to one worker; a worker stops when its index is past
    // the end.
    for (size_t i = next++; i < names.size(); i = next++) {
      const std::string path = dataDir + std::string(names[i]) + ".DAT";
      const auto start = std::chrono::steady_clock::now();
      Outcome& outcome = outcomes[i];
      // A maker's constructor may throw when a field is missing. Caught here, the exception
      // becomes this file's error and the worker goes on with the next file.
      try {
        std::function<void(int64_t)> onRecords;
        if (options.onRecords) {
          onRecords = [&](int64_t n) {
            const std::lock_guard<std::mutex> lock(told);
            options.onRecords(n);
          };
        }
        outcome.ok = FillDataFile(t, dir, path, names[i], options.scale, onRecords, outcome.error);
      } catch (const std::exception& e) {
        outcome.error = e.what();
      }
      if (!outcome.ok) continue;
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      // The same mutex guards onRecords and onFile, so the caller's two callbacks do not run at
      // the same time. The time was taken before the lock, so waiting for it is not counted.
      const std::lock_guard<std::mutex> lock(told);
      onFile(DemoFileDone{path, options.scale.records, took.count()});
    }
  };
  // At least one worker and no more than there are files: 8 jobs for 3 files give 3. The inner max
  // keeps the upper bound at 1 when there are no names, as clamp needs a lower bound not above the
  // upper.
  const size_t jobs = std::clamp<size_t>(options.jobs, 1, std::max<size_t>(names.size(), 1));
  platform::RunParts(static_cast<unsigned>(jobs), [&work](unsigned) { work(); });
  // Goes by the order of the names, so with several failures the error reported does not depend on
  // which worker failed first.
  for (const Outcome& outcome : outcomes) {
    if (!outcome.ok) {
      error = outcome.error;
      return false;
    }
  }
  return true;
}

}  // namespace hv::tool
