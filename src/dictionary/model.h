// The file definition model: what the dictionary reader learns about each
// data file, held per file slot for the whole run.
//
// Every table is indexed first by a file slot 0..maxFileSlot (slot 0 exists
// and is never filled). The reader fills a slot's file, field and key
// definitions and the ready-made 16-byte create specifications; opening a
// file sizes its record and key buffers; the record layer decodes each record
// into the six value tables, indexed (slot, value slot), where the line
// builder reads them. Tables grow when a definition needs more room, keep
// their entries when they grow, and never shrink. An index outside a table
// is run-time error 9.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace hv {

// A list indexed by file slot.
template <typename T>
class SlotList {
 public:
  void Create(int16_t maxSlot, const T& fill) { cells_.assign(maxSlot + 1, fill); }
  int16_t maxSlot() const { return static_cast<int16_t>(cells_.size()) - 1; }
  T& at(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= cells_.size()) RaiseError(err::kSubscriptRange);
    return cells_[slot];
  }
  const T& at(int slot) const { return const_cast<SlotList*>(this)->at(slot); }

 private:
  std::vector<T> cells_;
};

// A table indexed (slot, index) with indexes 0..bound().
template <typename T>
class SlotTable {
 public:
  void Create(int16_t maxSlot, int16_t bound, const T& fill) {
    rows_.assign(maxSlot + 1, std::vector<T>(bound + 1, fill));
    bound_ = bound;
  }
  // Raises the index bound of every slot, keeping entries; never lowers it.
  void Grow(int16_t bound, const T& fill) {
    if (bound <= bound_) return;
    for (auto& row : rows_) row.resize(bound + 1, fill);
    bound_ = bound;
  }
  bool created() const { return !rows_.empty(); }
  int16_t bound() const { return bound_; }
  T& at(int slot, int index) {
    if (slot < 0 || static_cast<size_t>(slot) >= rows_.size() || index < 0 || index > bound_)
      RaiseError(err::kSubscriptRange);
    return rows_[slot][index];
  }
  const T& at(int slot, int index) const { return const_cast<SlotTable*>(this)->at(slot, index); }
  // The slot's entries 0..bound() for a loop that checks its indexes itself;
  // null for a slot outside the table.
  T* row(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= rows_.size()) return nullptr;
    return rows_[slot].data();
  }

 private:
  std::vector<std::vector<T>> rows_;
  int16_t bound_ = -1;
};

// One data file's definition and its reading state.
struct FileDef {
  std::string name = std::string(13, ' ');  // data file name, 13 blank-padded
  int16_t pathParam = 0;                    // passthru parameter naming the file's directory
  int16_t keyNumber = 0;                    // key path of every call; the open mode at open
  std::string prompt = std::string(30, ' ');
  int16_t definedRecLen = 0;     // sum of the defined field lengths
  int16_t recLen = 0;            // record length of the opened file
  int16_t definedLastField = 0;  // highest field number as defined
  int16_t lastField = 0;         // highest field number in effect
  int16_t keyCount = 0;
  int16_t lastSegment = -1;  // last key segment over all keys; -1 none
  int16_t pageSize = 0;
  int16_t fileFlags = 0;
  int16_t allocPages = 0;
  int16_t keyLength = 0;      // length of key keyNumber
  int16_t lastOperation = 0;  // the last operation sent for the slot, lock bias included
};

struct FieldDef {
  std::string name = std::string(15, ' ');  // 15 blank-padded
  int16_t slot = 0;                         // value slot in the table of the field's type
  int16_t length = 0;                       // bytes in the record
  char dataType = ' ';
  char displayClass = ' ';  // 'N': text width is the picture's width
  std::string picture = std::string(25, ' ');
  int16_t tag = 0;
  int16_t position = 0;  // 1-based offset of the first byte in the record
};

struct KeyDef {
  int16_t length = 0;                               // sum of the segment lengths
  std::string typeList = std::string(20, ' ');      // "/C10/I6": type and width per segment
  std::string highPattern = std::string(220, ' ');  // per segment FF..FF 7F
};

// Bounds of the tables as created at start-up.
inline constexpr int16_t kInitialKeyBound = 24;
inline constexpr int16_t kInitialSegmentBound = 24;
inline constexpr int kSpecLength = 16;  // one file or segment specification
inline constexpr int kPositionBlockLength = 128;

struct Model {
  int16_t maxFileSlot = 0;
  int16_t maxFieldNo = 0;  // field bound of fieldDefs

  SlotList<FileDef> fileDefs;
  SlotTable<FieldDef> fieldDefs;       // (slot, field number 0..maxFieldNo)
  SlotTable<KeyDef> keyDefs;           // (slot, key number)
  SlotTable<std::string> keySegSpecs;  // (slot, segment number), 16 bytes each
  SlotList<std::string> fileSpecs;     // 16 bytes each
  SlotList<std::string> positionBlocks;
  SlotList<std::string> recordBuffers;
  SlotList<std::string> keyBuffers;
  SlotList<std::string> filePaths;  // directory prefix of the slot's file
  // A key copy the record layer reuses so that a walk allocates nothing per
  // record.
  SlotList<std::string> scratchKeys;

  // Highest value slot named so far per type; never lowered.
  int16_t maxCharSlot = 0;
  int16_t maxIntSlot = 0;
  int16_t maxLongSlot = 0;
  int16_t maxCurrencySlot = 0;
  int16_t maxSingleSlot = 0;
  int16_t maxDoubleSlot = 0;

  // Decoded values of the current record, (slot, value slot). Created by the
  // first definition read without error and re-sized after every one.
  SlotTable<std::string> charValues;  // each keeps its field's length
  SlotTable<int16_t> intValues;
  SlotTable<int32_t> longValues;
  SlotTable<int64_t> currencyValues;  // ten-thousandths of a unit
  SlotTable<float> singleValues;
  SlotTable<double> doubleValues;
};

// Creates every table but the value tables for slots 0..maxFileSlot, as the
// export's start-up does: field bound 0, key and segment bounds 24, the
// position blocks of slots 1..maxFileSlot 128 blanks, three empty key texts
// per slot.
void CreateModel(Model& model, int16_t maxFileSlot);

// Re-sizes the six value tables to (0..maxFileSlot, 0..their maxima),
// keeping entries.
void SizeValueTables(Model& model);

}  // namespace hv
