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

#include "dictionary/data_run.h"

namespace hv {

// Decodes fields 0..lastField of the slot's record buffer (recLen bytes)
// into the value tables. Sets status to 0; it has no failure of its own.
// Allocates nothing once the character values have their lengths.
void UnpackRecord(DataRun& run, int16_t& status, int16_t slot);

// The same decode of `record` (the bytes the slot's record buffer holds)
// into the model's value tables, for a caller with tables of its own.
void UnpackFields(Model& model, int16_t slot, std::string_view record);

// The key shown by the type list of the slot's current key: character
// segments as their bytes, numeric ones as whole numbers with at least as
// many digits as the segment's display width. Stops at the end of the key,
// and at a numeric segment the key holds only part of.
std::string KeyToText(DataRun& run, const std::string& key, int16_t slot);

}  // namespace hv
