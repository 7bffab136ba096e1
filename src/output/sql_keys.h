// The keys of a definition and of a data file as lists of segments, for the
// SQL tables of hvtool schema and hvtool export: which bytes of the record
// each key covers, in order, and whether the key holds every record once.
//
// A definition's keys are its key lines: every segment line belongs to the
// key line before it, so a key of two segment lines is one key of two
// segments, whatever flags the lines give (the key's length in the
// dictionary model is the sum of its segments' lengths, which is how the
// segments are told apart here). A data file's keys are those of its
// statistics, as the record manager keeps them: a segment whose segmented
// flag is set goes on into the next one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/model.h"

namespace hv::output {

// One segment: bytes position..position+length-1 of the record (counted
// from 1) and its key flags.
struct SegmentBytes {
  int32_t position = 0;
  int32_t length = 0;
  uint16_t flags = 0;
};

using KeySegments = std::vector<SegmentBytes>;

// The slot's keys 0..keyCount-1 by their key lines. A key whose segments the
// model does not hold completely ends with the segments it has.
std::vector<KeySegments> DefinitionKeys(const Model& model, int16_t slot);

// The keys of a file's statistics (the create layout: a 16-byte file entry,
// then 16 bytes per segment); none for a statistics shorter than 32 bytes.
std::vector<KeySegments> FileKeys(const std::string& stat);

// True when the key holds every record, each under a key value of its own:
// no segment allows duplicates and none is a null segment (a null key
// leaves out the records whose segments hold the null value, and many
// records may do so).
bool HoldsEveryRecordOnce(const KeySegments& key);

// True when both keys cover the same bytes of the record in the same order
// (one segment over two fields is the same as a segment for each).
bool SameBytes(const KeySegments& a, const KeySegments& b);

}  // namespace hv::output
