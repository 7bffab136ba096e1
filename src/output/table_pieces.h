// The record format of hvtool export's formats for the export loop
// (output/record_sink.h): each job decodes a record's bytes with a record
// formatter of its own (through a RecordSource) and makes its piece, the
// bytes its sink takes for it; the numbers too long for their pictures are
// the record's events (field: the column), and the lines its impossible
// dates add to the reject list are its caption (RejectFile::AppendEntries).
//
// What a piece holds depends on what its sink must do with it:
//   kText       the record's bytes in the output, as TableFormat writes them
//               (txt, csv, tsv, jsonl, PostgreSQL's COPY rows);
//   kSqlValues  one frame: a SQLite INSERT row's values, put into its
//               statement by the sink (SqlRows), which alone knows where a
//               statement ends;
//   kCells      a frame a column: a null flag byte and the value's text,
//               trimmed and in the output's encoding, for a sink that binds
//               values (an SQLite table).
// A frame is its length (4 bytes, little-endian) and its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/model.h"
#include "output/record_sink.h"
#include "output/sql_schema.h"
#include "output/table_format.h"

namespace hv::output {

void AppendFrame(std::string_view text, std::string& out);
// Takes the next frame off the front of `pieces`; false at their end.
bool NextFrame(std::string_view& pieces, std::string_view& text);

enum class PieceKind : uint8_t { kText, kSqlValues, kCells };

// The pieces the format's sink takes.
PieceKind PieceKindOf(const FormatOptions& options);

class TablePieceFormat : public RecordFormat {
 public:
  // The records of the slot's definition in `model` by `columns` in the
  // format of `options`; everything is kept by reference.
  TablePieceFormat(const Model& model, int16_t slot, const std::vector<ExportColumn>& columns,
                   const FormatOptions& options, const SqlTable& table)
      : model_(model), slot_(slot), columns_(columns), options_(options), table_(table) {}

  std::unique_ptr<RecordEncoder> NewEncoder() const override;
  size_t PieceSizeGuess() const override;

 private:
  const Model& model_;
  int16_t slot_;
  const std::vector<ExportColumn>& columns_;
  const FormatOptions& options_;
  const SqlTable& table_;
};

}  // namespace hv::output
