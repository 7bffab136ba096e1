// Field decoding: turns the record just read into values, field by field,
// by each field's data type, and shows a key as text.
//
// "C" fields are copied as they are (NUL bytes and blanks kept) into their
// character value, which keeps the field's length; "I", "L", "$", "S", "N"
// fields are read little-endian from their leading bytes into the value
// table of their type. A field that starts beyond the record keeps its
// previous value; a numeric field whose bytes the record does not hold
// completely is left as it was too. Letters outside the six decode nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/data_run.h"

namespace hv {

// The value rows of one slot that a decode writes into: the run's own
// tables (RowsOf) or a record formatter's copy of them. Each row holds its
// table's entries 0..bound; a null row holds none.
struct ValueRows {
  std::string* chars = nullptr;
  double* doubles = nullptr;
  float* singles = nullptr;
  int16_t* ints = nullptr;
  int32_t* longs = nullptr;
  int64_t* currencies = nullptr;
  int16_t charBound = -1;
  int16_t doubleBound = -1;
  int16_t singleBound = -1;
  int16_t intBound = -1;
  int16_t longBound = -1;
  int16_t currencyBound = -1;
  // Whether the row of the type holds entry `index` (C and unlisted
  // letters: the character values).
  bool Holds(char dataType, int16_t index) const;
};
ValueRows RowsOf(Model& model, int16_t slot);

// Decodes fields 0..lastField of the slot's record buffer (recLen bytes)
// into the value tables; it has no failure of its own. Allocates nothing
// once the character values have their lengths.
void UnpackRecord(DataRun& run, int16_t slot);

// The same decode of `record` (the bytes the slot's record buffer holds)
// into the model's value tables, for a caller with tables of its own.
void UnpackFields(Model& model, int16_t slot, std::string_view record);

// The same decode by a definition (fields: entries 0..fieldBound, null for
// none) into rows: a value slot outside its row, or a field number beyond
// fieldBound, raises error 9 after the fields before it.
void UnpackFields(const FileDef& file, const FieldDef* fields, int16_t fieldBound,
                  const ValueRows& rows, std::string_view record);

// UnpackFields worked out once for records of one size, for a caller that
// decodes many records by a definition that does not change in between:
// where each field's bytes lie, how many of them it takes and where its
// value goes are the same for every record, so a decode is a copy a field.
// Plan fails (and the caller keeps UnpackFields) for a definition whose
// decode raises an error.
class FieldDecoder {
 public:
  // Plans the decode of `recordSize`-byte records into rows of the bounds
  // of `rows`; false when UnpackFields would raise for them.
  bool Plan(const FileDef& file, const FieldDef* fields, int16_t fieldBound, const ValueRows& rows,
            size_t recordSize);
  // The same for the slot of a model.
  bool Plan(Model& model, int16_t slot, size_t recordSize);
  // Whether Plan was last asked for records of this size (whatever it
  // answered).
  bool TriedFor(size_t recordSize) const { return tried_ && recordSize == recordSize_; }
  // Whether the plan is for records of this size.
  bool PlannedFor(size_t recordSize) const { return planned_ && recordSize == recordSize_; }
  // Decodes `record` (PlannedFor its size) into rows of the planned
  // bounds, as UnpackFields does.
  void Decode(std::string_view record, const ValueRows& rows) const;

 private:
  struct Copy {
    char type = 0;        // the field's type letter
    uint16_t start = 0;   // its first byte
    uint16_t copied = 0;  // bytes a character value takes from the record
    uint16_t length = 0;  // a character value's length
    int16_t valueSlot = 0;
  };
  size_t recordSize_ = 0;
  bool tried_ = false;
  bool planned_ = false;
  std::vector<Copy> copies_;
};

// The key shown by the type list of the slot's current key: character
// segments as their bytes, numeric ones as whole numbers with at least as
// many digits as the segment's display width. Stops at the end of the key,
// and at a numeric segment the key holds only part of.
std::string KeyToText(DataRun& run, const std::string& key, int16_t slot);

}  // namespace hv
