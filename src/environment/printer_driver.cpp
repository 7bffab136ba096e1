/*
 * Fills run.driver in layers, first the driver file, then the colour sets of COLORS.DAT, then the
 * monochrome set, so that the last layer that applies decides DriverCodes 2, 4 and 5. Both loaders
 * run these steps in this order and read both files through one channel, closed after each. They
 * part on a driver file failure: the start-up load ends the program, the later one beeps and
 * returns before the colour steps.
 */
#include "environment/printer_driver.h"

#include "environment/codes.h"
#include "environment/immediate_end.h"
#include "environment/item_reader.h"
#include "platform/errors.h"

namespace hv {
namespace {

// Reads the driver file into run.driver; 0 or the error number of the first
// failure, with what was read before it kept.
int ReadDriverFile(RunEnv& run, const std::string& name) {
  DriverConfig& d = run.driver;
  Channels& ch = run.channels;
  try {
    const int rc = ch.Open(channel::kDriver, name, ChannelMode::kInput);
    // Turns a failed open into the exception that a failed read raises, so one handler closes the
    // channel and gives the number.
    if (rc != 0) RaiseError(rc);
    ItemReader items(ch, channel::kDriver);
    items.ReadText();
    for (size_t k = 0; k <= 27; ++k) {
      // Emptied first so that a read that throws leaves this entry empty, not with the previous
      // driver's bytes.
      d.codes[k].clear();
      d.codes[k] = items.ReadBytes();
    }
    for (auto& setting : d.settings) setting = items.ReadNumber();
    for (size_t k = 28; k <= 53; ++k) {
      d.codes[k].clear();
      // Past the end of the file the entries stay cleared, so a longer driver loaded before leaves
      // nothing behind.
      if (items.HasMore()) d.codes[k] = items.ReadBytes();
      if (d.codes[k] == std::string(1, '\0')) d.codes[k].clear();
    }
  } catch (const FatalError& e) {
    ch.Close(channel::kDriver);
    return e.number();
  }
  ch.Close(channel::kDriver);
  return 0;
}

// The three colour sets of COLORS.DAT into DriverCodes 2, 4 and 5, only when
// all three were read; any failure leaves them as they were.
void ReadColourFile(RunEnv& run) {
  Channels& ch = run.channels;
  std::string sets[3];
  try {
    if (ch.Open(channel::kDriver, kColourFileName, ChannelMode::kInput) != 0) return;
    ItemReader items(ch, channel::kDriver);
    for (auto& set : sets) set = items.ReadBytes();
  } catch (const FatalError&) {
    ch.Close(channel::kDriver);
    return;
  }
  ch.Close(channel::kDriver);
  run.driver.codes[2] = sets[0];
  run.driver.codes[4] = sets[1];
  run.driver.codes[5] = sets[2];
}

void ApplyMonochrome(RunEnv& run) {
  if (!run.os.monochrome) return;
  run.driver.codes[2] = run.driver.codes[4] = run.driver.codes[5] = kMonochromeSet;
}

// Takes out one occurrence at most: 65,254,254,66,254,254 becomes 65,66,254,254.
void RemoveFirst(std::string& bytes, const std::string& pair) {
  const auto at = bytes.find(pair);
  if (at != std::string::npos) bytes.erase(at, pair.size());
}

}  // namespace

void LoadStartupDriver(RunEnv& run) {
  DriverConfig& d = run.driver;
  if (d.driverName.empty()) d.driverName = run.os.shell.GetEnv("VOKDRIVER");
  if (d.driverName.empty()) d.driverName = kDefaultDriverName;
  for (auto& code : d.codes) code.clear();
  d.settings.fill(0);
  if (ReadDriverFile(run, d.driverName) != 0) {
    run.grid.Clear();
    EndImmediately(run, {"PCODE file missing."}, exit_status::kUnusableFile);
  }
  ReadColourFile(run);
  ApplyMonochrome(run);
  RemoveFirst(d.codes[32], "\xFE\xFE");
  RemoveFirst(d.codes[32], "\xFF\xFF");
}

void LoadPrinterDriver(RunEnv& run, const std::string& file, int16_t& error) {
  error = 0;
  run.driver.driverName = file;
  const int rc = ReadDriverFile(run, file);
  // Set after the read and before the error check, because even a read that fails later may have
  // replaced both entries.
  run.driver.codes[6] = markup::kClearWorkArea;
  run.driver.codes[16] = markup::kClearLine;
  if (rc != 0) {
    run.os.speaker.Beep();
    error = static_cast<int16_t>(rc);
    return;
  }
  ReadColourFile(run);
  ApplyMonochrome(run);
}

}  // namespace hv
