/*
 * Sorts work by type letter: four functions switch on it to reach a width, a value table, a
 * maximum or a key type, each with its own answer for a letter it does not list. The field search
 * is the exception and compares padded names. A new letter has to be added in all four switches.
 */
#include "dictionary/data_types.h"

namespace hv {

int TypeWidth(char dataType) {
  switch (dataType) {
    case 'I':
      return 2;
    case 'L':
    case 'S':
      return 4;
    case '$':
    case 'N':
      return 8;
    default:
      return 0;
  }
}

bool ValueSlotInTable(Model& m, char dataType, int16_t slot, int16_t valueSlot) {
  const auto in = [slot, valueSlot](auto& table) {
    // The row is tested first, and the bound itself is a valid entry: with bound 3, slots 0 to 3
    // pass.
    return table.row(slot) != nullptr && valueSlot >= 0 && valueSlot <= table.bound();
  };
  switch (dataType) {
    case 'I':
      return in(m.intValues);
    case 'L':
      return in(m.longValues);
    case '$':
      return in(m.currencyValues);
    case 'S':
      return in(m.singleValues);
    case 'N':
      return in(m.doubleValues);
    default:
      return in(m.charValues);
  }
}

int16_t FieldIndex(DataRun& run, DictionaryReport& report, const std::string& name, int16_t slot) {
  std::string padded = name.substr(0, 15);
  padded.resize(15, ' ');
  const FileDef& file = run.model.fileDefs.at(slot);
  // Fields are tried from 0 up, so of two with the same name the lower number is returned.
  for (int16_t k = 0; k <= file.lastField; ++k) {
    if (run.model.fieldDefs.at(slot, k).name == padded) return k;
  }
  report.FieldMissing(file.name, padded);
  RaiseError(err::kDefinitionError);
}

void MaxDataTypes(DataRun& run, DictionaryReport& report, char dataType, int16_t valueSlot) {
  Model& m = run.model;
  int16_t* maximum = nullptr;
  switch (dataType) {
    case 'C':
      maximum = &m.maxCharSlot;
      break;
    case 'I':
      maximum = &m.maxIntSlot;
      break;
    case 'L':
      maximum = &m.maxLongSlot;
      break;
    case '$':
      maximum = &m.maxCurrencySlot;
      break;
    case 'S':
      maximum = &m.maxSingleSlot;
      break;
    case 'N':
      maximum = &m.maxDoubleSlot;
      break;
    default:
      report.UnlistedType(dataType, "MaxDataTypes");
      return;
  }
  // A lower or equal slot leaves the maximum alone, so fields can come in any order.
  if (valueSlot > *maximum) *maximum = valueSlot;
}

int16_t KeyType(DictionaryReport& report, char dataType) {
  switch (dataType) {
    case 'C':
      return 0;
    case 'I':
    case 'L':
    case '$':
      return 1;
    case 'N':
    case 'S':
      return 2;
    default:
      report.UnlistedType(dataType, "KeyType%");
      return -1;
  }
}

}  // namespace hv
