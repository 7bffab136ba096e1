#include "records/field_decoding.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <vector>

#include "convert/number_picture.h"
#include "dictionary/data_types.h"
#include "environment/text_ops.h"

namespace hv {
namespace {

uint64_t ReadLE(const char* bytes, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i)
    value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}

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

}  // namespace

void UnpackRecord(DataRun& run, int16_t& status, int16_t slot) {
  status = 0;
  Model& m = run.model;
  const FileDef& file = m.fileDefs.at(slot);
  const std::string& record = m.recordBuffers.at(slot);
  const size_t recordEnd =
      file.recLen < 0 ? 0 : std::min(static_cast<size_t>(file.recLen), record.size());
  for (int16_t k = 0; k <= file.lastField; ++k) {
    const FieldDef& f = m.fieldDefs.at(slot, k);
    if (f.position > file.recLen || f.position < 1) continue;
    const size_t start = static_cast<size_t>(f.position - 1);
    const size_t length = static_cast<size_t>(f.length);
    const size_t held = start >= recordEnd ? 0 : std::min(length, recordEnd - start);
    const char* bytes = record.data() + start;
    if (f.dataType == 'C') {
      std::string& value = m.charValues.at(slot, f.slot);
      value.resize(length);
      std::memcpy(value.data(), bytes, held);
      std::memset(value.data() + held, ' ', length - held);
      continue;
    }
    const int width = TypeWidth(f.dataType);
    if (width == 0 || held < static_cast<size_t>(width)) continue;
    const NumberValue v = Decode(f.dataType, bytes);
    switch (f.dataType) {
      case 'I':
        m.intValues.at(slot, f.slot) = static_cast<int16_t>(v.whole);
        break;
      case 'L':
        m.longValues.at(slot, f.slot) = static_cast<int32_t>(v.whole);
        break;
      case '$':
        m.currencyValues.at(slot, f.slot) = v.whole;
        break;
      case 'S':
        m.singleValues.at(slot, f.slot) = static_cast<float>(v.real);
        break;
      default:
        m.doubleValues.at(slot, f.slot) = v.real;
        break;
    }
  }
}

std::string KeyToText(DataRun& run, const std::string& key, int16_t slot) {
  const FileDef& file = run.model.fileDefs.at(slot);
  std::string typeList = run.model.keyDefs.at(slot, file.keyNumber).typeList;
  for (char& c : typeList) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
