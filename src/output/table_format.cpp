/*
 * Builds an export's bytes by appending to a string the caller owns: a start, a line for each
 * record, an end. Lines of txt come whole from the RecordSource; the other formats take its cells,
 * and AppendCells picks the writer for delimited text, JSON or SQL rows. The methods share
 * scratch_ for converted text. When this object frames SQLite INSERTs itself, AppendStart has to
 * come before the first record, since it builds the text that opens a statement.
 */
#include "output/table_format.h"

namespace hv::output {

// The scan can only turn quote on, so a special character forces quoting whatever the caller
// passed. For example 5" pipe becomes "5"" pipe".
void AppendCsvField(std::string_view text, std::string& out, bool quote) {
  // One pass over the text: find_first_of looks for each character in turn.
  for (const char c : text) quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quote) {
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

void AppendBackslashEscaped(std::string_view text, std::string& out, bool dropNul) {
  for (char c : text) {
    switch (c) {
      case '\0':
        if (!dropNul) out.push_back(c);
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      // The backslash must be escaped too: a value of the two characters \N becomes \\N and stays
      // distinct from the \N that stands for NULL in COPY rows.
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
    // Unsigned, because with a signed char a byte of 0x80 or more would be negative, pass for a
    // control code and index outside kHex.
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

ValueStyle DefaultStyle(Format format) {
  return format == Format::kTxt ? ValueStyle::kFormatted : ValueStyle::kRaw;
}

bool DefaultUtf8(Format format) { return format != Format::kTxt; }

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
    case Format::kPostgres:
      return "";
    default:
      return "sqlite";
  }
}

TableFormat::TableFormat(const FormatOptions& options, RecordSource& source, const SqlTable& table)
    : options_(options), source_(source), columns_(source.columns()), table_(table) {
  if (options_.format == Format::kJsonl) options_.utf8 = true;
  // Lets AppendDelimited leave out the extra quotes where no NULL could be mistaken for a value.
  mayBeNull_ = options_.style == ValueStyle::kRaw || options_.blankAsNull;
  if (options_.format == Format::kJsonl) {
    for (const std::string& name : table_.columns) {
      std::string key;
      AppendJsonString(name, key);
      keys_.push_back(key + ":");
    }
  }
}

void TableFormat::AppendText(std::string_view text, std::string& out) const {
  if (options_.utf8) {
    AppendCp437AsUtf8(text, out);
  } else {
    out.append(text);
  }
}

// Returns a view into the cell when the text is ASCII, which needs no conversion, and otherwise
// into scratch_, where a later call overwrites it. The view must be used up before scratch_ is
// written again.
std::string_view TableFormat::CellText(const Cell& cell) {
  const std::string_view text = TrimBlanks(cell.text);
  if (!options_.utf8) return text;
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return text;
  scratch_.clear();
  AppendCp437AsUtf8(text, scratch_);
  return scratch_;
}

void TableFormat::AppendStart(std::string& out) {
  const Format format = options_.format;
  if (format == Format::kTxt) {
    // The source appends code page bytes, so the header goes through scratch_ to be converted when
    // UTF-8 is asked for.
    scratch_.clear();
    source_.AppendTextHeader(scratch_);
    AppendText(scratch_, out);
    out += "\r\n";
    return;
  }
  if (format == Format::kSql) {
    AppendSqlStart(out);
    return;
  }
  if (format != Format::kCsv && format != Format::kTsv) return;
  if (options_.bom && options_.utf8) out += "\xEF\xBB\xBF";
  for (size_t k = 0; k < table_.columns.size(); ++k) {
    if (k > 0) out.push_back(format == Format::kCsv ? ',' : '\t');
    // The table's names are the fields' own bytes or SQL names: both as
    // the text is written.
    scratch_.clear();
    AppendText(table_.columns[k], scratch_);
    if (format == Format::kCsv) {
      AppendCsvField(scratch_, out);
    } else {
      AppendBackslashEscaped(scratch_, out);
    }
  }
  out += format == Format::kCsv ? "\r\n" : "\n";
}

void TableFormat::AppendRecord(std::string& out) {
  if (options_.format != Format::kTxt) {
    AppendCells(source_.Cells(), out);
    return;
  }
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
  switch (options_.format) {
    case Format::kCsv:
    case Format::kTsv:
      AppendDelimited(cells, out);
      return;
    case Format::kJsonl:
      AppendJson(cells, out);
      return;
    default:
      AppendSqlRow(cells, out);
      return;
  }
}

void TableFormat::AppendDelimited(const std::vector<Cell>& cells, std::string& out) {
  const bool csv = options_.format == Format::kCsv;
  const std::string& null = options_.nullText;
  for (size_t k = 0; k < columns_.size(); ++k) {
    if (k > 0) out.push_back(csv ? ',' : '\t');
    const Cell& cell = cells[k];
    if (cell.null) {
      out += null;
      continue;
    }
    const std::string_view text = CellText(cell);
    // With NA as the null text, NULL is written NA above and a value NA is written "NA", so a
    // reader can tell them apart.
    if (csv) {
      AppendCsvField(text, out, mayBeNull_ && text == null);
    } else {
      AppendBackslashEscaped(text, out);
    }
  }
  out += csv ? "\r\n" : "\n";
}

void TableFormat::AppendJson(const std::vector<Cell>& cells, std::string& out) {
  const bool raw = options_.style == ValueStyle::kRaw;
  out.push_back('{');
  for (size_t k = 0; k < columns_.size(); ++k) {
    const ExportColumn& column = columns_[k];
    const Cell& cell = cells[k];
    if (k > 0) out.push_back(',');
    out += keys_[k];
    if (cell.null) {
      out += "null";
    } else if (column.numeric && raw && column.date.kind == DateKind::kNone) {
      // A raw number goes out bare. A formatted number or a date takes the quoted branch below,
      // since its text need not be a JSON number.
      out.append(TrimBlanks(cell.text));
    } else {
      AppendJsonString(CellText(cell), out);
    }
  }
  out += "}\n";
}

void TableFormat::AppendEnd(std::string& out) {
  if (options_.format == Format::kSql) AppendSqlEnd(out);
}

}  // namespace hv::output
