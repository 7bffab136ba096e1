#include "records/field_decoding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "convert/number_picture.h"
#include "dictionary/data_types.h"
#include "environment/text_ops.h"
#include "platform/ascii.h"
#include "platform/little_endian.h"

namespace hv {
namespace {

// The value of a numeric field or segment of the given type.
NumberValue Decode(char type, const char* bytes) {
  switch (type) {
    case 'I':
      return NumberValue::Integer(static_cast<int16_t>(ReadLE(bytes, 2)));
    case 'L':
      return NumberValue::Long(static_cast<int32_t>(ReadLE(bytes, 4)));
    case '$':
      return NumberValue::Currency(static_cast<int64_t>(ReadLE(bytes, 8)));
    case 'S':
      return NumberValue::Single(std::bit_cast<float>(static_cast<uint32_t>(ReadLE(bytes, 4))));
    default:
      return NumberValue::Double(std::bit_cast<double>(ReadLE(bytes, 8)));
  }
}

// The little-endian value of width bytes as T (an integer or floating type
// of that width).
template <typename T>
T ReadValue(const char* bytes) {
  using Bits = std::conditional_t<sizeof(T) == 2, uint16_t,
                                  std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
  Bits bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, bytes, sizeof bits);
  } else {
    bits = static_cast<Bits>(ReadLE(bytes, sizeof bits));
  }
  return std::bit_cast<T>(bits);
}

// The field's bytes hold a value of width bytes (a negative length, read as
// a size, never limits it).
bool Fits(const FieldDef& f, size_t width) { return static_cast<size_t>(f.length) >= width; }

// The entry of a value table for a field's value slot; run-time error 9 when
// the table has no such entry.
template <typename T>
T& ValueOf(SlotTable<T>& table, T* row, int16_t index) {
  if (row == nullptr || index < 0 || index > table.bound()) RaiseError(err::kSubscriptRange);
  return row[index];
}

}  // namespace

void UnpackRecord(DataRun& run, int16_t slot) {
  UnpackFields(run.model, slot, run.model.recordBuffers.at(slot));
}

void UnpackFields(Model& m, int16_t slot, std::string_view record) {
  const FileDef& file = m.fileDefs.at(slot);
  const size_t recordEnd =
      file.recLen < 0 ? 0 : std::min(static_cast<size_t>(file.recLen), record.size());
  if (file.lastField < 0) return;
  // The rows are looked up once per record; each field reads its bytes in
  // place and stores straight into its value table.
  const FieldDef* fields = m.fieldDefs.row(slot);
  if (fields == nullptr) m.fieldDefs.at(slot, 0);  // raises
  const int16_t last = std::min(file.lastField, m.fieldDefs.bound());
  std::string* chars = m.charValues.row(slot);
  int16_t* ints = m.intValues.row(slot);
  int32_t* longs = m.longValues.row(slot);
  int64_t* currencies = m.currencyValues.row(slot);
  float* singles = m.singleValues.row(slot);
  double* doubles = m.doubleValues.row(slot);
  for (int16_t k = 0; k <= last; ++k) {
    const FieldDef& f = fields[k];
    if (f.position > file.recLen || f.position < 1) continue;
    const size_t start = static_cast<size_t>(f.position - 1);
    const size_t held = start >= recordEnd ? 0 : recordEnd - start;
    const char* bytes = record.data() + start;
    switch (f.dataType) {
      case 'C': {
        const size_t length = static_cast<size_t>(f.length);
        const size_t copied = std::min(length, held);
        std::string& value = ValueOf(m.charValues, chars, f.slot);
        if (value.size() != length) value.resize(length);
        std::memcpy(value.data(), bytes, copied);
        if (copied < length) std::memset(value.data() + copied, ' ', length - copied);
        break;
      }
      case 'I':
        if (held >= 2 && Fits(f, 2)) ValueOf(m.intValues, ints, f.slot) = ReadValue<int16_t>(bytes);
        break;
      case 'L':
        if (held >= 4 && Fits(f, 4))
          ValueOf(m.longValues, longs, f.slot) = ReadValue<int32_t>(bytes);
        break;
      case '$':
        if (held >= 8 && Fits(f, 8))
          ValueOf(m.currencyValues, currencies, f.slot) = ReadValue<int64_t>(bytes);
        break;
      case 'S':
        if (held >= 4 && Fits(f, 4))
          ValueOf(m.singleValues, singles, f.slot) = ReadValue<float>(bytes);
        break;
      case 'N':
        if (held >= 8 && Fits(f, 8))
          ValueOf(m.doubleValues, doubles, f.slot) = ReadValue<double>(bytes);
        break;
      default:
        break;
    }
  }
  // A field number beyond the definitions table: run-time error 9, after the
  // fields before it, as a field-by-field decode would.
  if (file.lastField > last) m.fieldDefs.at(slot, file.lastField);
}

bool FieldDecoder::Plan(Model& m, int16_t slot, size_t recordSize) {
  planned_ = false;
  copies_.clear();
  model_ = &m;
  slot_ = slot;
  recordSize_ = recordSize;
  if (slot < 0 || slot > m.fileDefs.maxSlot()) return false;
  const FileDef& file = m.fileDefs.at(slot);
  if (file.lastField < 0) return planned_ = true;  // nothing to decode
  const FieldDef* fields = m.fieldDefs.row(slot);
  if (fields == nullptr || file.lastField > m.fieldDefs.bound()) return false;
  const size_t recordEnd =
      file.recLen < 0 ? 0 : std::min(static_cast<size_t>(file.recLen), recordSize);
  for (int16_t k = 0; k <= file.lastField; ++k) {
    const FieldDef& f = fields[k];
    if (f.position > file.recLen || f.position < 1) continue;
    const size_t start = static_cast<size_t>(f.position - 1);
    const size_t held = start >= recordEnd ? 0 : recordEnd - start;
    Copy c;
    c.type = f.dataType;
    c.start = static_cast<uint16_t>(start);
    c.valueSlot = f.slot;
    if (f.dataType == 'C') {
      if (f.length < 0) return false;
      c.length = static_cast<uint16_t>(f.length);
      c.copied = static_cast<uint16_t>(std::min<size_t>(c.length, held));
    } else {
      // A number is stored only when the record holds all of it; other
      // letters decode nothing.
      const auto width = static_cast<size_t>(TypeWidth(f.dataType));
      if (width == 0 || held < width || !Fits(f, width)) continue;
    }
    // Where a value goes must be in its table, as ValueOf asks.
    if (!ValueSlotInTable(m, f.dataType, slot, f.slot)) return false;
    copies_.push_back(c);
  }
  return planned_ = true;
}

void FieldDecoder::Decode(std::string_view record) const {
  Model& m = *model_;
  std::string* chars = m.charValues.row(slot_);
  int16_t* ints = m.intValues.row(slot_);
  int32_t* longs = m.longValues.row(slot_);
  int64_t* currencies = m.currencyValues.row(slot_);
  float* singles = m.singleValues.row(slot_);
  double* doubles = m.doubleValues.row(slot_);
  for (const Copy& c : copies_) {
    const char* bytes = record.data() + c.start;
    const auto v = static_cast<size_t>(c.valueSlot);
    switch (c.type) {
      case 'C': {
        std::string& value = chars[v];
        if (value.size() != c.length) value.resize(c.length);
        std::memcpy(value.data(), bytes, c.copied);
        if (c.copied < c.length) std::memset(value.data() + c.copied, ' ', c.length - c.copied);
        break;
      }
      case 'I':
        ints[v] = ReadValue<int16_t>(bytes);
        break;
      case 'L':
        longs[v] = ReadValue<int32_t>(bytes);
        break;
      case '$':
        currencies[v] = ReadValue<int64_t>(bytes);
        break;
      case 'S':
        singles[v] = ReadValue<float>(bytes);
        break;
      default:
        doubles[v] = ReadValue<double>(bytes);
        break;
    }
  }
}

std::string KeyToText(DataRun& run, const std::string& key, int16_t slot) {
  const FileDef& file = run.model.fileDefs.at(slot);
  const std::string typeList = AsciiUpper(run.model.keyDefs.at(slot, file.keyNumber).typeList);
  std::vector<std::string> elements(typeList.size() + 2);
  int16_t count = 0;
  SplitItems(typeList, "", "/", count, elements);
  std::string text;
  size_t at = 0;
  for (int16_t e = 2; e <= count; ++e) {
    if (at >= key.size()) break;
    const std::string& element = elements[e];
    if (element.empty()) continue;
    const char letter = element[0];
    const double written = LeadingNumber(element.substr(1));
    const size_t width = written > 0 ? static_cast<size_t>(written) : 0;
    if (letter == 'C') {
      text += key.substr(at, width);
      at += width;
      continue;
    }
    const size_t bytes = static_cast<size_t>(TypeWidth(letter));
    if (bytes == 0) continue;
    if (at + bytes > key.size()) break;
    text += FormatNumber(Decode(letter, key.data() + at), std::string(width, '0'));
    at += bytes;
  }
  return text;
}

}  // namespace hv
