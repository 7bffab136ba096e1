/*
 * Writes a table as text in one of several formats, appending to a string the caller owns. The
 * calls go AppendStart, then AppendRecord for each record, then AppendEnd; for sql this puts the
 * rows and indexes between BEGIN and COMMIT. A txt line comes whole from the source, while the
 * other formats build theirs in AppendCells, which trims each value, converts it where needed and
 * escapes it last. The methods share one scratch string, whose content lasts only until its next
 * use.
 */
#include "tool/table_format.h"

namespace hv::tool {
namespace {

void AppendCsvField(std::string_view text, std::string& out) {
  // Most values need no quotes and are copied as they are; a"b does need them and becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendTsvField(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      // The backslash is escaped too, so that a backslash followed by t in the data can be told
      // from a tab.
      case '\\':
        out += "\\\\";
        break;
      default:
        out.push_back(c);
    }
  }
}

void AppendJsonString(std::string_view text, std::string& out) {
  constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for b < 0x20,
    // which would break up UTF-8 sequences; hence the unsigned copy.
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20 || b == 0x7F) {
          out += "\\u00";
          out.push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

ValueStyle DefaultStyle(Format format) {
  return format == Format::kJsonl || format == Format::kSql || format == Format::kSqlite
             ? ValueStyle::kRaw
             : ValueStyle::kFormatted;
}

bool DefaultUtf8(Format format) { return DefaultStyle(format) == ValueStyle::kRaw; }

const char* FormatExtension(Format format) {
  switch (format) {
    case Format::kTxt:
      return "txt";
    case Format::kCsv:
      return "csv";
    case Format::kTsv:
      return "tsv";
    case Format::kJsonl:
      return "jsonl";
    case Format::kSql:
      return "sql";
    default:
      return "sqlite";
  }
}

// The options are copied, but the table and the source's columns are held by reference and must
// outlive this object.
TableFormat::TableFormat(const FormatOptions& options, RecordSource& source, const SqlTable& table)
    : options_(options), source_(source), columns_(source.columns()), table_(table) {
  if (options_.format == Format::kJsonl) options_.utf8 = true;
  if (options_.format == Format::kSql) {
    // Built once, since every record's line starts with the same text.
    insertStart_ = "INSERT INTO " + QuoteIdentifier(table_.name) + " VALUES (";
  }
}

void TableFormat::AppendText(std::string_view text, std::string& out) const {
  if (options_.utf8) {
    AppendCp437AsUtf8(text, out);
  } else {
    out.append(text);
  }
}

void TableFormat::AppendStart(std::string& out) {
  switch (options_.format) {
    case Format::kTxt:
      scratch_.clear();
      source_.AppendTextHeader(scratch_);
      AppendText(scratch_, out);
      out += "\r\n";
      return;
    case Format::kCsv:
    case Format::kTsv: {
      std::string name;
      for (size_t k = 0; k < columns_.size(); ++k) {
        if (k > 0) out.push_back(options_.format == Format::kCsv ? ',' : '\t');
        // The name is converted first and escaped after, so the quoting sees the bytes that are
        // really written.
        name.clear();
        AppendText(columns_[k].name, name);
        if (options_.format == Format::kCsv) {
          AppendCsvField(name, out);
        } else {
          AppendTsvField(name, out);
        }
      }
      out += options_.format == Format::kCsv ? "\r\n" : "\n";
      return;
    }
    case Format::kSql:
      out += "BEGIN;\n";
      out += CreateTableSql(table_, columns_, options_.dialect);
      return;
    default:
      return;
  }
}

void TableFormat::AppendRecord(std::string& out) {
  if (options_.format != Format::kTxt) {
    AppendCells(source_.Cells(), out);
    return;
  }
  // Conversion needs the finished line, so it goes through the scratch string; without it the
  // source appends straight to out.
  if (options_.utf8) {
    scratch_.clear();
    source_.AppendTextLine(scratch_);
    AppendCp437AsUtf8(scratch_, out);
  } else {
    source_.AppendTextLine(out);
  }
  out += "\r\n";
}

void TableFormat::AppendCells(const std::vector<Cell>& cells, std::string& out) {
  const Format format = options_.format;
  const bool raw = options_.style == ValueStyle::kRaw;
  if (format == Format::kJsonl) out.push_back('{');
  if (format == Format::kSql) out += insertStart_;
  // cells is indexed by column without a check, so it must hold at least as many entries as there
  // are columns.
  for (size_t k = 0; k < columns_.size(); ++k) {
    const ExportColumn& column = columns_[k];
    const Cell& cell = cells[k];
    // The value's text without the justifying blanks.
    std::string_view text = TrimBlanks(cell.text);
    switch (format) {
      case Format::kCsv:
      case Format::kTsv:
        if (k > 0) out.push_back(format == Format::kCsv ? ',' : '\t');
        // A number's text is never converted here, whatever the encoding.
        if (!column.numeric && options_.utf8) {
          scratch_.clear();
          AppendCp437AsUtf8(text, scratch_);
          // text now points into scratch_, which must stay unchanged until the value is appended
          // below.
          text = scratch_;
        }
        if (format == Format::kCsv) {
          AppendCsvField(text, out);
        } else {
          AppendTsvField(text, out);
        }
        break;
      case Format::kJsonl:
        if (k > 0) out.push_back(',');
        AppendJsonString(column.name, out);
        out.push_back(':');
        if (cell.null) {
          out += "null";
        } else if (column.numeric && raw) {
          out.append(text);
        } else {
          scratch_.clear();
          AppendCp437AsUtf8(text, scratch_);
          AppendJsonString(scratch_, out);
        }
        break;
      default:  // sql
        if (k > 0) out += ", ";
        if (cell.null) {
          out += "NULL";
        } else if (column.numeric && raw) {
          out.append(text);
        } else {
          scratch_.clear();
          // Quoting comes after the conversion and works on the final bytes; for raw numbers and
          // NULL both steps are skipped.
          AppendText(text, scratch_);
          AppendSqlString(scratch_, options_.dialect, out);
        }
        break;
    }
  }
  switch (format) {
    case Format::kCsv:
      out += "\r\n";
      break;
    case Format::kJsonl:
      out += "}\n";
      break;
    case Format::kSql:
      out += ");\n";
      break;
    // This is the line end of tsv, a bare LF where csv has CR LF.
    default:
      out.push_back('\n');
  }
}

void TableFormat::AppendEnd(std::string& out) const {
  if (options_.format != Format::kSql) return;
  // The indexes follow the rows, so they are built over the filled table instead of being updated
  // by each INSERT. The COMMIT closes the transaction AppendStart opened, so output cut off before
  // this point commits nothing.
  out += CreateIndexesSql(table_);
  out += "COMMIT;\n";
}

}  // namespace hv::tool
