// The data types of fields and the three operations on them that the
// dictionary reader uses: finding a field by name, raising a type's value
// table maximum, and the record manager's extended key type of a type.
//
// Letters: "C" characters of the field's length, "I" signed 16-bit, "L"
// signed 32-bit, "$" currency (signed 64-bit ten-thousandths), "S" IEEE
// single, "N" IEEE double; all little-endian in the record.
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/data_run.h"
#include "dictionary/dictionary_report.h"

namespace hv {

// Bytes a numeric type occupies (2, 4, 8, 4, 8 for I, L, $, S, N); 0 for
// "C" and for letters outside the table.
int TypeWidth(char dataType);

// Whether the slot's table of the type's values (the character values for
// "C" and any letter outside the numeric five) has an entry valueSlot.
bool ValueSlotInTable(Model& model, char dataType, int16_t slot, int16_t valueSlot);

// The field number of the field named `name` (blank-padded or cut to 15,
// compared exactly) among fields 0..lastField of the slot. None: reported
// as FieldMissing (the file's name, the padded field name), then error 201.
int16_t FieldIndex(DataRun& run, DictionaryReport& report, const std::string& name, int16_t slot);

// Raises the type's value-slot maximum to valueSlot. An unlisted letter
// changes nothing and is reported (UnlistedType, "MaxDataTypes").
void MaxDataTypes(DataRun& run, DictionaryReport& report, char dataType, int16_t valueSlot);

// 0 for "C", 1 for "I", "L", "$", 2 for "N", "S"; otherwise -1, reported
// (UnlistedType, "KeyType%").
int16_t KeyType(DictionaryReport& report, char dataType);

}  // namespace hv
