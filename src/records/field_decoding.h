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

// Decodes fields 0..lastField of the slot's record buffer (recLen bytes)
// into the value tables; it has no failure of its own. Allocates nothing
// once the character values have their lengths.
void UnpackRecord(DataRun& run, int16_t slot);

// The same decode of `record` (the bytes the slot's record buffer holds)
// into the model's value tables, for a caller with tables of its own.
void UnpackFields(Model& model, int16_t slot, std::string_view record);

// UnpackFields worked out once for records of one size, for a caller that
// decodes many records of a slot whose definition and tables do not change
// in between (a line worker's own copy): where each field's bytes lie, how
// many of them it takes and where its value goes are the same for every
// record, so a decode is a copy a field. Plan fails (and the caller keeps
// UnpackFields) for a definition whose decode raises an error.
class FieldDecoder {
 public:
  // Plans the decode of `recordSize`-byte records of the slot into `model`,
  // which must outlive the plan unchanged but for its values; false when
  // UnpackFields would raise for them.
  bool Plan(Model& model, int16_t slot, size_t recordSize);
  // Whether Plan was last asked for records of this size into this model
  // (whatever it answered).
  bool TriedFor(const Model& model, size_t recordSize) const {
    return &model == model_ && recordSize == recordSize_;
  }
  // Whether the plan is for records of this size into this model.
  bool PlannedFor(const Model& model, size_t recordSize) const {
    return planned_ && &model == model_ && recordSize == recordSize_;
  }
  // Decodes `record` (PlannedFor its size) into the model as UnpackFields does.
  void Decode(std::string_view record) const;

 private:
  struct Copy {
    char type = 0;        // the field's type letter
    uint16_t start = 0;   // its first byte
    uint16_t copied = 0;  // bytes a character value takes from the record
    uint16_t length = 0;  // a character value's length
    int16_t valueSlot = 0;
  };
  Model* model_ = nullptr;
  int16_t slot_ = 0;
  size_t recordSize_ = 0;
  bool planned_ = false;
  std::vector<Copy> copies_;
};

// The key shown by the type list of the slot's current key: character
// segments as their bytes, numeric ones as whole numbers with at least as
// many digits as the segment's display width. Stops at the end of the key,
// and at a numeric segment the key holds only part of.
std::string KeyToText(DataRun& run, const std::string& key, int16_t slot);

}  // namespace hv
