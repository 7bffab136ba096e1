/*
 * Sets up the model's tables in two stages. CreateModel comes first, fixes the slot count and
 * discards earlier contents; SizeValueTables follows once definitions have raised the value slot
 * maxima, and may be repeated.
 */
#include "dictionary/model.h"

namespace hv {

void CreateModel(Model& model, int16_t maxFileSlot) {
  model.maxFileSlot = maxFileSlot;
  model.maxFieldNo = 0;
  model.fileDefs.Create(maxFileSlot, FileDef{});
  model.fieldDefs.Create(maxFileSlot, 0, FieldDef{});
  model.keyDefs.Create(maxFileSlot, kInitialKeyBound, KeyDef{});
  model.keySegSpecs.Create(maxFileSlot, kInitialSegmentBound, std::string(kSpecLength, '\0'));
  model.fileSpecs.Create(maxFileSlot, std::string(kSpecLength, '\0'));
  model.positionBlocks.Create(maxFileSlot, std::string(kPositionBlockLength, ' '));
  model.positionBlocks.at(0).clear();  // slot 0 is never used
  model.recordBuffers.Create(maxFileSlot, std::string());
  model.keyBuffers.Create(maxFileSlot, std::string());
  model.filePaths.Create(maxFileSlot, std::string());
  model.scratchKeys.Create(maxFileSlot, std::string());
}

namespace {

template <typename T>
void Size(SlotTable<T>& table, int16_t maxSlot, int16_t bound, const T& fill) {
  // Grow only widens existing rows; on a table without rows it would raise the bound and still
  // leave no cell to reach.
  if (!table.created()) {
    table.Create(maxSlot, bound, fill);
  } else {
    table.Grow(bound, fill);
  }
}

}  // namespace

// Changing a maximum has no effect on the tables until this runs again. New character values start
// empty, numbers at 0.
void SizeValueTables(Model& model) {
  const int16_t s = model.maxFileSlot;
  Size(model.charValues, s, model.maxCharSlot, std::string());
  Size(model.intValues, s, model.maxIntSlot, int16_t{0});
  Size(model.longValues, s, model.maxLongSlot, int32_t{0});
  Size(model.currencyValues, s, model.maxCurrencySlot, int64_t{0});
  Size(model.singleValues, s, model.maxSingleSlot, 0.0f);
  Size(model.doubleValues, s, model.maxDoubleSlot, 0.0);
}

}  // namespace hv
