/*
 * Copies the fields of a fixed-layout record into typed value rows, and renders a packed key as
 * text. UnpackFields interprets the field definitions anew for each record. FieldDecoder splits
 * the same work in two: Plan does the checks and keeps a list of copies, and Decode replays that
 * list without checking anything. The two paths must therefore agree on which fields are skipped,
 * cut short or refused, and a change to one needs the same change in the other.
 */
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
  // The casts to signed types restore the sign: the bytes FF FF read as 65535 and become -1 as
  // int16_t.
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
  // A field can start at any offset, so the bytes are copied out with memcpy; reading through a T
  // pointer could be misaligned.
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

// The entry of a value row for a field's value slot; run-time error 9 when
// the row has no such entry.
template <typename T>
T& ValueOf(T* row, int16_t bound, int16_t index) {
  // A null row comes with bound -1 from Take, but a caller may fill ValueRows itself, so both are
  // tested.
  if (row == nullptr || index < 0 || index > bound) RaiseError(err::kSubscriptRange);
  return row[index];
}

// Sets row and bound together, so that a slot without a row gets bound -1 and no index can pass
// the range tests.
template <typename T>
void Take(SlotTable<T>& table, int16_t slot, T*& row, int16_t& bound) {
  row = table.row(slot);
  bound = row == nullptr ? int16_t{-1} : table.bound();
}

}  // namespace

bool ValueRows::Holds(char dataType, int16_t index) const {
  const auto in = [index](const void* row, int16_t bound) {
    return row != nullptr && index >= 0 && index <= bound;
  };
  switch (dataType) {
    case 'I':
      return in(ints, intBound);
    case 'L':
      return in(longs, longBound);
    case '$':
      return in(currencies, currencyBound);
    case 'S':
      return in(singles, singleBound);
    case 'N':
      return in(doubles, doubleBound);
    default:
      return in(chars, charBound);
  }
}

// The rows point into the model's own tables, so what a decode stores through them is stored in
// the model.
ValueRows RowsOf(Model& m, int16_t slot) {
  ValueRows rows;
  Take(m.charValues, slot, rows.chars, rows.charBound);
  Take(m.doubleValues, slot, rows.doubles, rows.doubleBound);
  Take(m.singleValues, slot, rows.singles, rows.singleBound);
  Take(m.intValues, slot, rows.ints, rows.intBound);
  Take(m.longValues, slot, rows.longs, rows.longBound);
  Take(m.currencyValues, slot, rows.currencies, rows.currencyBound);
  return rows;
}

void UnpackRecord(DataRun& run, int16_t slot) {
  UnpackFields(run.model, slot, run.model.recordBuffers.at(slot));
}

void UnpackFields(Model& m, int16_t slot, std::string_view record) {
  const FileDef& file = m.fileDefs.at(slot);
  UnpackFields(file, m.fieldDefs.row(slot), m.fieldDefs.bound(), RowsOf(m, slot), record);
}

void UnpackFields(const FileDef& file, const FieldDef* fields, int16_t fieldBound,
                  const ValueRows& rows, std::string_view record) {
  // Bytes count only if they lie within both recLen and the buffer: recLen 38 with a 30-byte
  // record ends at 30. A negative recLen counts as an empty record.
  const size_t recordEnd =
      file.recLen < 0 ? 0 : std::min(static_cast<size_t>(file.recLen), record.size());
  // This comes before the null test, so a file without fields may pass null definitions.
  if (file.lastField < 0) return;
  if (fields == nullptr || fieldBound < 0) RaiseError(err::kSubscriptRange);
  // Each field reads its bytes in place and stores straight into its row.
  const int16_t last = std::min(file.lastField, fieldBound);
  for (int16_t k = 0; k <= last; ++k) {
    const FieldDef& f = fields[k];
    // Positions count from 1. A field past recLen is skipped and keeps its value. One within
    // recLen but past the end of a shorter buffer goes on with held 0: a "C" field then becomes
    // all blanks, while a numeric field keeps its value.
    if (f.position > file.recLen || f.position < 1) continue;
    const size_t start = static_cast<size_t>(f.position - 1);
    const size_t held = start >= recordEnd ? 0 : recordEnd - start;
    const char* bytes = record.data() + start;
    switch (f.dataType) {
      case 'C': {
        const size_t length = static_cast<size_t>(f.length);
        const size_t copied = std::min(length, held);
        std::string& value = ValueOf(rows.chars, rows.charBound, f.slot);
        // The string is resized only when its length differs, so repeated decodes reuse its
        // storage.
        if (value.size() != length) value.resize(length);
        std::memcpy(value.data(), bytes, copied);
        // A field cut off by the end of the record is filled with blanks, so nothing of the
        // previous record's value is left behind it.
        if (copied < length) std::memset(value.data() + copied, ' ', length - copied);
        break;
      }
      case 'I':
        // The slot is looked up only once the bytes are known to be there, so a bad slot on a
        // field that is not stored raises nothing. Plan keeps the same order.
        if (held >= 2 && Fits(f, 2))
          ValueOf(rows.ints, rows.intBound, f.slot) = ReadValue<int16_t>(bytes);
        break;
      case 'L':
        if (held >= 4 && Fits(f, 4))
          ValueOf(rows.longs, rows.longBound, f.slot) = ReadValue<int32_t>(bytes);
        break;
      case '$':
        if (held >= 8 && Fits(f, 8))
          ValueOf(rows.currencies, rows.currencyBound, f.slot) = ReadValue<int64_t>(bytes);
        break;
      case 'S':
        if (held >= 4 && Fits(f, 4))
          ValueOf(rows.singles, rows.singleBound, f.slot) = ReadValue<float>(bytes);
        break;
      case 'N':
        if (held >= 8 && Fits(f, 8))
          ValueOf(rows.doubles, rows.doubleBound, f.slot) = ReadValue<double>(bytes);
        break;
      default:
        break;
    }
  }
  // A field number beyond the definitions: run-time error 9, after the
  // fields before it, as a field-by-field decode would.
  if (file.lastField > last) RaiseError(err::kSubscriptRange);
}

bool FieldDecoder::Plan(Model& m, int16_t slot, size_t recordSize) {
  // A slot outside the table is answered here, before at() is asked for it. The attempt is still
  // recorded, so TriedFor answers true and a caller need not plan again for this size.
  if (slot < 0 || slot > m.fileDefs.maxSlot()) {
    tried_ = true;
    planned_ = false;
    recordSize_ = recordSize;
    return false;
  }
  return Plan(m.fileDefs.at(slot), m.fieldDefs.row(slot), m.fieldDefs.bound(), RowsOf(m, slot),
              recordSize);
}

bool FieldDecoder::Plan(const FileDef& file, const FieldDef* fields, int16_t fieldBound,
                        const ValueRows& rows, size_t recordSize) {
  // The state is reset before the first return, so a failed Plan leaves planned_ false whatever an
  // earlier one had set. It may leave copies_ partly filled, which is why Decode needs PlannedFor
  // to hold.
  tried_ = true;
  planned_ = false;
  copies_.clear();
  recordSize_ = recordSize;
  if (file.lastField < 0) return planned_ = true;  // nothing to decode
  // UnpackFields decodes the fields before a bad number and then raises; a plan cannot do that, so
  // it is refused as a whole.
  if (fields == nullptr || file.lastField > fieldBound) return false;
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
      // A negative length would wrap to a large count in the uint16_t below, so such a definition
      // gets no plan.
      if (f.length < 0) return false;
      c.length = static_cast<uint16_t>(f.length);
      c.copied = static_cast<uint16_t>(std::min<size_t>(c.length, held));
    } else {
      // A number is stored only when the record holds all of it; other
      // letters decode nothing.
      const auto width = static_cast<size_t>(TypeWidth(f.dataType));
      if (width == 0 || held < width || !Fits(f, width)) continue;
    }
    // Where a value goes must be in its row, as ValueOf asks.
    if (!rows.Holds(f.dataType, f.slot)) return false;
    copies_.push_back(c);
  }
  return planned_ = true;
}

// Indexes rows and record unchecked. The rows must have at least the bounds given to Plan, and the
// record must have the planned size.
void FieldDecoder::Decode(std::string_view record, const ValueRows& rows) const {
  for (const Copy& c : copies_) {
    const char* bytes = record.data() + c.start;
    const auto v = static_cast<size_t>(c.valueSlot);
    switch (c.type) {
      case 'C': {
        std::string& value = rows.chars[v];
        if (value.size() != c.length) value.resize(c.length);
        std::memcpy(value.data(), bytes, c.copied);
        if (c.copied < c.length) std::memset(value.data() + c.copied, ' ', c.length - c.copied);
        break;
      }
      case 'I':
        rows.ints[v] = ReadValue<int16_t>(bytes);
        break;
      case 'L':
        rows.longs[v] = ReadValue<int32_t>(bytes);
        break;
      case '$':
        rows.currencies[v] = ReadValue<int64_t>(bytes);
        break;
      case 'S':
        rows.singles[v] = ReadValue<float>(bytes);
        break;
      default:
        rows.doubles[v] = ReadValue<double>(bytes);
        break;
    }
  }
}

// Walks the type list and the key side by side, with `at` as the offset of the next unread key
// byte.
std::string KeyToText(DataRun& run, const std::string& key, int16_t slot) {
  const FileDef& file = run.model.fileDefs.at(slot);
  const std::string typeList = AsciiUpper(run.model.keyDefs.at(slot, file.keyNumber).typeList);
  // A list of n characters splits into at most n + 1 items; they are numbered from 1, so n + 2
  // entries are enough.
  std::vector<std::string> elements(typeList.size() + 2);
  int16_t count = 0;
  SplitItems(typeList, "", "/", count, elements);
  std::string text;
  size_t at = 0;
  // The list begins with a slash, so item 1 is what stands before it and the first segment is item
  // 2.
  for (int16_t e = 2; e <= count; ++e) {
    if (at >= key.size()) break;
    const std::string& element = elements[e];
    if (element.empty()) continue;
    const char letter = element[0];
    const double written = LeadingNumber(element.substr(1));
    const size_t width = written > 0 ? static_cast<size_t>(written) : 0;
    if (letter == 'C') {
      // substr stops at the end of the key, but `at` moves on by the full width and may pass it;
      // the test at the top of the loop then ends the walk before substr could throw.
      text += key.substr(at, width);
      at += width;
      continue;
    }
    const size_t bytes = static_cast<size_t>(TypeWidth(letter));
    // A letter without a width uses up no key bytes, so the next segment reads from the same
    // place.
    if (bytes == 0) continue;
    if (at + bytes > key.size()) break;
    // The display width becomes a picture of zeros: for "I5" the value 42 is formatted by "00000"
    // and gives "00042". Width 0 gives an empty picture.
    text += FormatNumber(Decode(letter, key.data() + at), std::string(width, '0'));
    at += bytes;
  }
  return text;
}

}  // namespace hv
