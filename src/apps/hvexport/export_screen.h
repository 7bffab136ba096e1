// What the export shows and decides about each record of a file as the
// export loop (output/export_loop.h) takes it, on the main thread in record
// order.
//
// Before each record: a stop signal ends the run there (stop.h); the
// keyboard is looked at without waiting (only when the key source says a
// look could find a key): Esc or Ctrl-C end the file's export before this
// record, its text file keeping the lines so far, and set QuitAnswer (the
// user's "Y" to quitting); other keys are dropped. A "Y" already given ends
// the file before any record but the first.
//
// Row 8 from column 25 shows each record's first character value as it is
// exported. It is drawn for a record only when the presenter would show it
// (never headless), and for the last record it would have shown when a
// message is shown and when the file's export ends, so that every frame
// shows the record of its moment. Row 11 shows the progress
// (record_progress.h). A number too long for its picture shows message 126
// and, headless, the line that says where it is (line_builder.h). The
// record manager's lock waits are shown by the run's watcher (lock_wait.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "apps/hvexport/run.h"
#include "output/export_loop.h"

namespace hv {

// The look after a record: Esc or Ctrl-C typed (a look made only when the
// key source says it could find a key).
bool AbortKeyPressed(Run& run);

// Row 8 from column 25: the slot's character value slot 0, or `value`.
void ShowCurrentValue(Run& run, int16_t slot);
void ShowValue(Run& run, const std::string& value);

class ExportScreen : public output::ExportObserver {
 public:
  // The export of the file open in `slot`, read from `dataPath`.
  ExportScreen(Run& run, int16_t slot, std::string dataPath);

  output::Verdict BeforeRecord(int64_t number) override;
  void Seen(int64_t number, std::string_view caption) override;
  void Events(int64_t number, std::span<const output::RecordEvent> events,
              std::string_view piece) override;
  void Progress(int64_t done, int64_t total, bool whole) override;
  LockWaitWatcher* LockWaits() override { return run_.lockWaits; }
  void BatchDone() override;
  void Finishing() override { DrawRow8(); }

 private:
  void DrawRow8();

  Run& run_;
  int16_t slot_;
  std::string dataPath_;
  bool lookForKeys_;     // without a keyboard the look finds nothing: left out
  bool firstCharValue_;  // the value table has the entry row 8 shows
  std::string_view pending_;
  bool drawPending_ = false;
  std::string kept_;  // pending_'s text once its batch is done
  std::string rowValue_;
  std::string progress_;
};

}  // namespace hv
