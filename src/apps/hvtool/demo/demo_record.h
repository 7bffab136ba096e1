// Writing demo values straight into a record buffer.
//
// DemoLayout finds the fields a record maker needs in the definition the
// dictionary reader put into a slot, by name and data type, once per file;
// the Put functions then write one value at a field's place. A record
// starts empty (Clear: character fields blank, numbers 0), so a text
// shorter than its field stays blank-padded and a number not put is 0.
// Nothing here allocates per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/model.h"

namespace hv::tool {

// A field's place in the record.
struct FieldSpot {
  size_t offset = 0;
  size_t length = 0;
};

class DemoLayout {
 public:
  DemoLayout(const Model& model, int16_t slot);

  // The field named `name` (compared without trailing blanks), which must
  // have data type `type` and, for a number, the type's width. Throws
  // std::runtime_error naming the file and the field otherwise.
  FieldSpot Field(std::string_view name, char type) const;

  size_t recordLength() const { return empty_.size(); }

  // Makes record (recordLength bytes) the empty record.
  void Clear(char* record) const;

 private:
  const Model& model_;
  int16_t slot_;
  std::string empty_;
};

// Puts text at the field: cut to the field's length; the rest of the field
// is left as it is (blank in a cleared record).
void PutText(char* record, FieldSpot field, std::string_view text);

// Puts printf-formatted text (at most 255 characters) at the field.
[[gnu::format(printf, 3, 4)]] void PutFormat(char* record, FieldSpot field, const char* format,
                                             ...);

// Numbers little-endian, as the record holds them.
void PutInt16(char* record, FieldSpot field, int16_t value);
void PutInt32(char* record, FieldSpot field, int32_t value);
void PutCurrency(char* record, FieldSpot field, int64_t tenThousandths);
void PutSingle(char* record, FieldSpot field, float value);
void PutDouble(char* record, FieldSpot field, double value);

}  // namespace hv::tool
