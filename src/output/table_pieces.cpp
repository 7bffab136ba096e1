/*
 * Makes a record's piece for a sink and gives sinks the means to take frames apart again. Each
 * encoder owns its RecordSource, TableFormat and scratch text, so these are not shared between
 * jobs. Format decodes the record first, then writes the piece by kind, and last reports the
 * too-long numbers and rejected values the source noted. AppendFrame and NextFrame are two halves
 * of one layout and must change together.
 */
#include "output/table_pieces.h"

#include <algorithm>
#include <cstring>

#include "output/record_source.h"
#include "output/reject_file.h"
#include "platform/little_endian.h"

namespace hv::output {
namespace {

class TablePieceFormatter : public RecordEncoder {
 public:
  TablePieceFormatter(const Model& model, int16_t slot, const std::vector<ExportColumn>& columns,
                      const FormatOptions& options, const SqlTable& table)
      : source_(model, slot, columns, options.style, options.blankAsNull),
        format_(options, source_, table),
        kind_(PieceKindOf(options)),
        utf8_(options.utf8),
        table_(table),
        key_(RejectFile::KeyColumns(table)) {
    // Must come before the first record: otherwise a row's frame would hold separators and
    // parentheses that SqlRows adds again.
    if (kind_ == PieceKind::kSqlValues) format_.RowsAlone();
  }

  void Format(std::string_view record, std::string& piece, std::vector<RecordEvent>& events,
              std::string& caption) override {
    source_.Decode(record);
    switch (kind_) {
      case PieceKind::kText:
        format_.AppendRecord(piece);
        break;
      case PieceKind::kSqlValues:
        scratch_.clear();
        format_.AppendRecord(scratch_);
        AppendFrame(scratch_, piece);
        break;
      case PieceKind::kCells:
        AppendCells(source_.Cells(), piece);
        break;
    }
    for (const int16_t column : source_.tooLongInRecord()) {
      NumberReport report;
      report.problem = NumberProblem::kTooShort;
      events.push_back(RecordEvent{column, report, 0});
    }
    if (source_.rejectedInRecord() > 0) RejectFile::AppendEntries(source_, table_, key_, caption);
  }

 private:
  // A column's null flag and text, trimmed, character text in UTF-8 when
  // the output asks for it.
  void AppendCells(const std::vector<Cell>& cells, std::string& piece) {
    const std::vector<ExportColumn>& columns = source_.columns();
    for (size_t k = 0; k < cells.size(); ++k) {
      const Cell& cell = cells[k];
      // A NULL still gets an empty frame, so each column has the same layout: NULL is 01 00 00 00
      // 00 and the text AB is 00 02 00 00 00 41 42.
      piece.push_back(cell.null ? '\1' : '\0');
      const std::string_view text = cell.null ? std::string_view() : TrimBlanks(cell.text);
      if (!columns[k].numeric && utf8_) {
        scratch_.clear();
        AppendCp437AsUtf8(text, scratch_);
        AppendFrame(scratch_, piece);
      } else {
        AppendFrame(text, piece);
      }
    }
  }

  // Declared before format_, which takes a reference to it when constructed.
  RecordSource source_;
  TableFormat format_;
  PieceKind kind_;
  bool utf8_;
  const SqlTable& table_;
  std::vector<size_t> key_;
  std::string scratch_;
};

}  // namespace

void AppendFrame(std::string_view text, std::string& out) {
  char length[4];
  WriteLE(length, static_cast<uint32_t>(text.size()), 4);
  out.append(length, 4);
  out.append(text);
}

// Fewer than 4 bytes left count as the end, and text is then untouched. A length that runs past
// the end is cut to the bytes there are.
bool NextFrame(std::string_view& pieces, std::string_view& text) {
  if (pieces.size() < 4) return false;
  const auto length = static_cast<size_t>(ReadLE(pieces.data(), 4));
  text = pieces.substr(4, length);
  pieces.remove_prefix(std::min(pieces.size(), 4 + length));
  return true;
}

PieceKind PieceKindOf(const FormatOptions& options) {
  if (options.format == Format::kSqlite) return PieceKind::kCells;
  if (options.format == Format::kSql && options.dialect == SqlDialect::kSqlite)
    return PieceKind::kSqlValues;
  // PostgreSQL's COPY rows are complete lines, so they need no statement put around them.
  return PieceKind::kText;
}

std::unique_ptr<RecordEncoder> TablePieceFormat::NewEncoder() const {
  return std::make_unique<TablePieceFormatter>(model_, slot_, columns_, options_, table_);
}

// Room for a record's piece, so that a batch's pieces rarely grow their
// buffer: every column as wide as its field or its picture, and a few bytes
// of quotes and separators.
size_t TablePieceFormat::PieceSizeGuess() const {
  size_t size = 2;
  for (const ExportColumn& c : columns_) {
    const FieldDef& field = model_.fieldDefs.at(slot_, c.field);
    // A field of length 10 with a 12-character picture and a 5-character name adds 12 + 5 + 8 = 25
    // bytes; a negative length counts as 0.
    size += std::max<size_t>(field.length < 0 ? 0 : static_cast<size_t>(field.length),
                             field.picture.size()) +
            c.name.size() + 8;
  }
  return size;
}

}  // namespace hv::output
