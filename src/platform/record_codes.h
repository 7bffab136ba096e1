// The record manager's operation codes and statuses by name, defined once for
// everything that calls the record manager or answers it: the engine, the
// genuine-file reader, the dictionary and records layers, the programs.
//
// The numbers are the record manager's documented ones: they reach files and
// messages (a failed read shows its code and status), so they never change.
#pragma once

#include <cstdint>

namespace hv {

// Operation codes: what a call to RecordManager::Call asks for.
namespace op {
inline constexpr int16_t kOpen = 0;    // open the file named in the key buffer
inline constexpr int16_t kClose = 1;   // end an open
inline constexpr int16_t kInsert = 2;  // add a record
// The gets read a record on a key path and make it current there.
inline constexpr int16_t kGetEqual = 5;           // first record whose key equals the key
inline constexpr int16_t kGetNext = 6;            // the record after the current one
inline constexpr int16_t kGetPrevious = 7;        // the record before the current one
inline constexpr int16_t kGetGreater = 8;         // first record whose key is above the key
inline constexpr int16_t kGetGreaterOrEqual = 9;  // first record whose key is at least the key
inline constexpr int16_t kGetLess = 10;           // last record whose key is below the key
inline constexpr int16_t kGetLessOrEqual = 11;    // last record whose key is at most the key
inline constexpr int16_t kGetFirst = 12;          // first record in key order
inline constexpr int16_t kGetLast = 13;           // last record in key order
inline constexpr int16_t kCreate = 14;            // make a new file from a layout
inline constexpr int16_t kStat = 15;              // the file's layout and record count
inline constexpr int16_t kBegin = 19;             // begin a transaction
inline constexpr int16_t kEnd = 20;               // commit the transaction
inline constexpr int16_t kAbort = 21;             // undo the transaction
inline constexpr int16_t kGetPosition = 22;       // the current record's address
inline constexpr int16_t kGetDirect = 23;         // read the record at an address
// A read may carry a lock bias: one of these added to its code.
inline constexpr int16_t kLockBiasStep = 100;
inline constexpr int16_t kLockBiasEnd = 500;  // codes from kLockBiasStep below this are biased
// The open modes passed as the key number of an open.
inline constexpr int16_t kOpenReadOnly = -2;
// The key number of a create that must not replace an existing file.
inline constexpr int16_t kCreateNew = -1;

constexpr bool IsGet(int16_t code) { return code >= kGetEqual && code <= kGetLast; }
}  // namespace op

// Statuses: what a call gives back.
namespace status {
inline constexpr int16_t kOk = 0;
inline constexpr int16_t kInvalidOperation = 1;
inline constexpr int16_t kIoError = 2;  // the file is damaged or cannot be read
inline constexpr int16_t kFileNotOpen = 3;
inline constexpr int16_t kKeyNotFound = 4;
inline constexpr int16_t kDuplicateKey = 5;
inline constexpr int16_t kInvalidKeyNumber = 6;
inline constexpr int16_t kNoCurrentRecord = 8;  // next, previous or position without one
inline constexpr int16_t kEndOfFile = 9;
// The file's path is longer than the system or the record manager can take.
inline constexpr int16_t kPathTooLong = 11;
inline constexpr int16_t kFileNotFound = 12;
// An interrupted write left the file needing recovery, which cannot be done
// where the file may only be read.
inline constexpr int16_t kNeedsRecovery = 14;
inline constexpr int16_t kDiskFull = 18;
inline constexpr int16_t kNotLoaded = 20;  // no record manager to answer
inline constexpr int16_t kKeyBufferTooShort = 21;
inline constexpr int16_t kDataBufferTooShort = 22;
inline constexpr int16_t kPositionBlockTooShort = 23;
inline constexpr int16_t kBadPageSize = 24;
inline constexpr int16_t kCreateIoError = 25;
inline constexpr int16_t kBadKeyPosition = 27;
inline constexpr int16_t kBadRecordLength = 28;
inline constexpr int16_t kBadKeyLength = 29;
inline constexpr int16_t kNotDataFile = 30;
inline constexpr int16_t kTransactionActive = 37;
inline constexpr int16_t kNoTransaction = 39;  // end or abort without a begin
inline constexpr int16_t kBadRecordAddress = 43;
inline constexpr int16_t kAccessDenied = 46;
inline constexpr int16_t kFileExists = 59;
inline constexpr int16_t kFileLocked = 85;
// The process may not read the file, or not reach it (a directory on its
// path may not be searched).
inline constexpr int16_t kPermissionDenied = 94;
}  // namespace status

}  // namespace hv
