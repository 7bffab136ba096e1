/*
 * Turns values into bytes at fixed places of a record buffer. A DemoLayout prepares one empty
 * record when it is built and finds fields by name and type; the Put functions then copy through
 * the places it returned. They do not check a place against the buffer, so the buffer must have
 * the length of the layout the FieldSpot came from.
 */
#include "apps/hvtool/demo/demo_record.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "dictionary/data_types.h"

namespace hv::tool {
namespace {

// The view points into text, so it must not outlive that string.
std::string_view Trimmed(const std::string& text) {
  std::string_view v = text;
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

template <typename T>
void PutNumber(char* record, FieldSpot field, T value) {
  static_assert(std::endian::native == std::endian::little);
  // Copied bytewise because a field may start at any offset. The count written is the size of T,
  // not field.length, so the field must have been looked up with the matching type.
  std::memcpy(record + field.offset, &value, sizeof value);
}

}  // namespace

// Keeps a reference to the model, which must outlive the layout; Field reads the slot again at
// each call, while the empty record is fixed here.
DemoLayout::DemoLayout(const Model& model, int16_t slot)
    : model_(model),
      slot_(slot),
      empty_(static_cast<size_t>(model.fileDefs.at(slot).definedRecLen), ' ') {
  const FileDef& file = model.fileDefs.at(slot);
  for (int16_t n = 0; n <= file.lastField; ++n) {
    const FieldDef& f = model.fieldDefs.at(slot, n);
    const auto at = static_cast<size_t>(f.position - 1);
    // Positions count from 1, hence the - 1 above. Types with a width are numbers and get zero
    // bytes in place of blanks; a field reaching past the record is left out so that the memset
    // stays inside the string.
    if (TypeWidth(f.dataType) != 0 && at + static_cast<size_t>(f.length) <= empty_.size())
      std::memset(empty_.data() + at, 0, static_cast<size_t>(f.length));
  }
}

void DemoLayout::Clear(char* record) const { std::memcpy(record, empty_.data(), empty_.size()); }

FieldSpot DemoLayout::Field(std::string_view name, char type) const {
  const FileDef& file = model_.fileDefs.at(slot_);
  // Field names are kept to their first 15 characters.
  const std::string_view kept = name.substr(0, std::min<size_t>(name.size(), 15));
  for (int16_t n = 0; n <= file.lastField; ++n) {
    const FieldDef& f = model_.fieldDefs.at(slot_, n);
    if (Trimmed(f.name) != kept) continue;
    const auto width = static_cast<size_t>(TypeWidth(type));
    // A width of 0 marks a type of free length, for which the type alone is compared. The first
    // field of that name decides: a mismatch throws and the search does not go on.
    if (f.dataType != type || (width != 0 && static_cast<size_t>(f.length) != width)) {
      throw std::runtime_error("the field \"" + std::string(name) + "\" of " +
                               std::string(Trimmed(file.name)) + " is not of type " +
                               std::string(1, type) + " and its width");
    }
    return FieldSpot{static_cast<size_t>(f.position - 1), static_cast<size_t>(f.length)};
  }
  throw std::runtime_error("the definition of " + std::string(Trimmed(file.name)) +
                           " has no field \"" + std::string(name) + "\"");
}

void PutText(char* record, FieldSpot field, std::string_view text) {
  std::memcpy(record + field.offset, text.data(), std::min(text.size(), field.length));
}

void PutFormat(char* record, FieldSpot field, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have had, so a result of 300 is brought down
  // to the 255 characters really in the buffer. A negative result, an error, leaves the field
  // untouched.
  if (n > 0) PutText(record, field, std::string_view(text, std::min<size_t>(n, sizeof text - 1)));
}

void PutInt16(char* record, FieldSpot field, int16_t value) { PutNumber(record, field, value); }
void PutInt32(char* record, FieldSpot field, int32_t value) { PutNumber(record, field, value); }
void PutCurrency(char* record, FieldSpot field, int64_t tenThousandths) {
  PutNumber(record, field, tenThousandths);
}
void PutSingle(char* record, FieldSpot field, float value) { PutNumber(record, field, value); }
void PutDouble(char* record, FieldSpot field, double value) { PutNumber(record, field, value); }

}  // namespace hv::tool
