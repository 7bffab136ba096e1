#include "output/text_format.h"

#include <algorithm>

#include "records/record_formatter.h"

namespace hv::output {

namespace {

class TextLineEncoder : public RecordEncoder {
 public:
  TextLineEncoder(const Model& model, int16_t slot, char separator, bool blankZero) {
    maker_.Compile(model, slot, separator, blankZero);
  }

  void Format(std::string_view record, std::string& piece, std::vector<RecordEvent>& events,
              std::string& caption) override {
    maker_.Decode(record);
    if (const std::string* value = maker_.FirstCharValue()) caption.append(*value);
    maker_.AppendLine(piece, events);
    piece.append("\r\n");
  }

 private:
  RecordFormatter maker_;
};

}  // namespace

std::unique_ptr<RecordEncoder> TextLineFormat::NewEncoder() const {
  return std::make_unique<TextLineEncoder>(model_, slot_, separator_, blankZero_);
}

// Room for a line of the slot's fields, so that a batch's lines rarely grow
// their buffer: every column as wide as its field or its picture.
size_t TextLineFormat::PieceSizeGuess() const {
  size_t size = 2;
  const int16_t last = std::min(model_.fileDefs.at(slot_).lastField, model_.fieldDefs.bound());
  for (int16_t f = 0; f <= last; ++f) {
    const FieldDef& field = model_.fieldDefs.at(slot_, f);
    size += std::max<size_t>(field.length < 0 ? 0 : static_cast<size_t>(field.length),
                             field.picture.size()) +
            1;
  }
  return size;
}

size_t TextLineFormat::CaptionSizeGuess() const {
  if (model_.charValues.bound() < 0) return 0;
  const std::string* row = const_cast<Model&>(model_).charValues.row(slot_);
  return row != nullptr ? row->size() : 0;
}

}  // namespace hv::output
