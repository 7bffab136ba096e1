// Single reads of a slot's data file: a keyed get, the current record's
// address, and a read by address. Every operation code gets the run's lock
// bias added; every successful read is decoded into the value tables.
//
// Record addresses are the record manager's 32-bit values; 0 means none.
#pragma once

#include <cstdint>
#include <string>

#include "platform/record_manager.h"

#include "dictionary/data_run.h"
#include "platform/record_codes.h"
#include "records/read_status.h"

namespace hv {

// Whether a read decodes the record into the value tables (every caller
// but one that decodes the bytes elsewhere).
enum class Decoding : uint8_t { kDecode, kBytesOnly };

// Reads by operation (5..34, without the bias; another code is
// ReadStatus::BadOperation, nothing asked). Get Next and Get Previous continue
// from the key buffer whatever key is passed; otherwise the key,
// blank-padded or cut to keyLength, is the key sought (empty: blanks). On
// success the record is decoded, key receives the found key and position
// its address (0 when the address query fails); on failure key is the key
// sought and position is left as it was. Decoding::kBytesOnly leaves the
// value tables alone: the record is only in the record buffer.
ReadStatus GetRecord(DataRun& run, int16_t slot, int16_t operation, std::string& key,
                     int32_t& position, Decoding decoding = Decoding::kDecode);

// GetRecord's get next with Decoding::kBytesOnly and no report, repeated in
// one call to the record manager (RecordManager::GetRun): `records` receives
// each record's bytes (the whole record buffer), key buffer and address, and
// the status of a get that failed. The slot's buffers are left as the last
// of those GetRecord calls leaves them.
void GetNextRun(DataRun& run, int16_t slot, RecordRunOut& records);

// The current record's address into position (left as it was on failure).
ReadStatus GetPosition(DataRun& run, int16_t slot, int32_t& position);

// Reads the record at position and makes it current in the key's order; on
// success it is decoded.
ReadStatus GetDirect(DataRun& run, int16_t slot, int32_t position);

}  // namespace hv
