// The record format of the export's text file: each record's line as the
// record line maker builds it (records/record_line.h: the picture texts of
// its fields, each followed by the separator) ended by CR LF, the events of
// its numbers, and as its caption the record's first character value (what
// the export's screen shows of it), when the definition has one.
#pragma once

#include <cstdint>
#include <memory>

#include "dictionary/model.h"
#include "output/record_sink.h"

namespace hv::output {

class TextLineFormat : public RecordFormat {
 public:
  // The encoders copy the slot's definition and value tables as `model`
  // holds them when each is made.
  TextLineFormat(const Model& model, int16_t slot, char separator, bool blankZero)
      : model_(model), slot_(slot), separator_(separator), blankZero_(blankZero) {}

  std::unique_ptr<RecordEncoder> NewEncoder() const override;
  size_t PieceSizeGuess() const override;
  size_t CaptionSizeGuess() const override;

 private:
  const Model& model_;
  int16_t slot_;
  char separator_;
  bool blankZero_;
};

}  // namespace hv::output
