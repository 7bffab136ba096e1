// The dictionary reader: finds one data file's definition in the
// file-definition dictionary and fills that file's slot of the model.
//
// The dictionary is a text file of "DEFINE" statements. A definition runs
// from a "DEFINE FILE NAME" line to the next one; the first definition whose
// name occurs within the sought name (both upper-cased) is taken. Its
// statements set the file's parameters, its fields (numbered in order,
// positions following from the lengths) and its keys and key segments, from
// which the reader builds each key's type list and high pattern and the
// 16-byte create specifications.
//
// Every failure ends in the reader's own handler: its own findings (a field
// missing or out of order, no definition: reported, then error 201) and
// run-time failures (5 an invalid position or length, 6 a number too large, 9
// a table limit, 53 no dictionary) are closed by DefinitionFailed unless
// options.reportFailure is false.
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/data_run.h"
#include "dictionary/dictionary_report.h"
#include "dictionary/options.h"

namespace hv {

// Reads the definition of `fileName` from the dictionary `dictionaryName`
// into `slot`, on the slot's channel. The caller sets the slot's keyNumber
// first (the reader computes that key's length). True when read; false
// when not found or in error, after its reports.
bool ReadDictionary(DataRun& run, DictionaryReport& report, int16_t slot,
                    const std::string& dictionaryName, const std::string& fileName,
                    const ReadOptions& options);

}  // namespace hv
