// The one door to the record manager for a file slot, and the file
// statistics query built on it.
//
// Every call passes the slot's position block (written back in place), the
// slot's record buffer and a data length. The position block is changed by
// nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/data_run.h"
#include "dictionary/dictionary_report.h"

namespace hv {

// Calls the record manager with op (a lock bias already added), the slot's
// position block and record buffer, and returns its status. dataLength goes
// in as the bytes offered (never more than the buffer holds) and comes back
// as the bytes returned. The slot's lastOperation keeps op, so that a
// failure found later can name it. Allocates nothing.
int16_t RecordCall(DataRun& run, int16_t op, int16_t slot, int16_t& dataLength,
                   std::string& keyBuffer, int16_t keyNumber);

// RecordCall for a get that also gives the address of the record it made
// current (0 when the get fails or the address cannot be had), answered by
// the record manager together with the record.
int16_t RecordGet(DataRun& run, int16_t op, int16_t slot, int16_t& dataLength,
                  std::string& keyBuffer, int16_t keyNumber, uint32_t& position);

// A file statistics query's answer: the record manager's status and, when
// that is 0, the value asked for.
struct StatValue {
  int16_t status = 0;
  int32_t value = 0;
};

// Asks the record manager for the slot's file statistics and answers by the
// query word (any case): "RECORDS" the number of records, "RECLENGTH" the
// record length, "LENGTH" the length field of specification entry keyNumber;
// any other word 0. The record buffer is kept. A failure is reported
// (StatFailed with the query word as given), gives value 0 and leaves the
// record buffer blank.
StatValue FileStat(DataRun& run, DictionaryReport& report, int16_t slot,
                   const std::string& queryWord);

// The slot's file statistics as the record manager answers them (the file
// specification, the record count, then an entry for every key segment),
// or empty when the stat fails; nothing is shown. The record buffer and the
// slot's lastOperation are kept.
void StatAnswer(DataRun& run, int16_t slot, std::string& answer);

// Whether key keyNumber of the slot's file holds every record, as the flags
// of its segments in the stat answer tell: a segment with neither null flag
// (null key, any segment null) is never null, so a key without such a
// segment leaves no record out. records receives the number of records.
// False, with nothing shown, when the stat fails or the answer has no such
// key. The record buffer and the slot's lastOperation are kept.
bool KeyHoldsEveryRecord(DataRun& run, int16_t slot, int16_t keyNumber, int32_t& records);

}  // namespace hv
