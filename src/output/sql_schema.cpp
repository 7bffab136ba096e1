#include "output/sql_schema.h"

#include "output/sql_keys.h"
#include "platform/ascii.h"

namespace hv::output {
namespace {

bool IsAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

}  // namespace

std::string SqlName(std::string_view name) {
  std::string out;
  bool gap = false;
  for (char c : name) {
    if (!IsAlnum(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out.push_back('_');
    gap = false;
    out.push_back(AsciiLower(c));
  }
  if (out.empty()) return "_";
  if (out[0] >= '0' && out[0] <= '9') out.insert(0, "_");
  return out;
}

namespace {

// The columns of a key, segment after segment: each segment must cover a
// run of whole fields exactly. False when one does not (no index then).
bool KeyColumns(const Model& model, int16_t slot, const std::vector<ExportColumn>& columns,
                const KeySegments& key, std::vector<size_t>& out) {
  out.clear();
  for (const SegmentBytes& s : key) {
    const int32_t end = s.position + s.length;
    int32_t at = s.position;
    for (size_t k = 0; k < columns.size() && at < end; ++k) {
      const FieldDef& f = model.fieldDefs.at(slot, columns[k].field);
      if (f.position != at || f.length <= 0) continue;
      // A key that names a field twice is unique as it is with it once.
      bool named = false;
      for (size_t c : out) named = named || c == k;
      if (!named) out.push_back(k);
      at += f.length;
    }
    if (at != end) return false;
  }
  return !out.empty();
}

// The bytes a field of an exact type decodes: an integer or currency field
// longer than its type shows only its first bytes.
bool DecodesWhole(const FieldDef& f) {
  switch (f.dataType) {
    case 'C':
      return true;
    case 'I':
      return f.length == 2;
    case 'L':
      return f.length == 4;
    case '$':
      return f.length == 8;
    default:
      return false;
  }
}

// True when every column of the key shows exactly what the record holds:
// the text, integer or currency amount of the field's own bytes. Not a
// single or double (SQL holds -0 and 0 as one number, and a value that is
// not a finite number as NULL), not a type outside the six, not a number
// longer than its type, not a field whose value slot a later field of its
// type shares (the record's value of the later one overwrites it).
bool ShowsTheRecordsValues(const Model& model, int16_t slot,
                           const std::vector<ExportColumn>& columns,
                           const std::vector<size_t>& keyColumns) {
  for (size_t k : keyColumns) {
    const FieldDef& f = model.fieldDefs.at(slot, columns[k].field);
    if (!DecodesWhole(f)) return false;
    // A date of zero, or an impossible one, is NULL.
    if (columns[k].date.kind != DateKind::kNone) return false;
    for (size_t later = k + 1; later < columns.size(); ++later) {
      const FieldDef& g = model.fieldDefs.at(slot, columns[later].field);
      if (g.dataType == f.dataType && g.slot == f.slot) return false;
    }
  }
  return true;
}

}  // namespace

SqlTable DescribeTable(const Model& model, int16_t slot, const std::vector<ExportColumn>& columns,
                       const std::string& tableName, bool typed, const std::string& fileStat,
                       bool originalNames) {
  SqlTable table;
  table.name = tableName;
  for (const ExportColumn& c : columns) {
    const std::string base = originalNames ? c.name : SqlName(c.name);
    std::string name = base;
    for (int n = 2;; ++n) {
      bool taken = false;
      for (const auto& other : table.columns) taken = taken || other == name;
      if (!taken) break;
      name = base + "_" + std::to_string(n);
    }
    table.columns.push_back(name);
    table.types.push_back(typed ? c.type : ColumnType::kText);
  }
  const std::vector<KeySegments> keys = DefinitionKeys(model, slot);
  const std::vector<KeySegments> fileKeys = FileKeys(fileStat);
  for (size_t k = 0; k < keys.size(); ++k) {
    SqlKey key;
    key.number = static_cast<int>(k);
    if (!KeyColumns(model, slot, columns, keys[k], key.columns)) continue;
    // Formatted values may round two keys to one text: no unique key then.
    key.unique = typed && HoldsEveryRecordOnce(keys[k]) &&
                 ShowsTheRecordsValues(model, slot, columns, key.columns);
    // A file may allow what its definition does not, or key other bytes:
    // its own key of the number decides.
    if (!fileStat.empty())
      key.unique = key.unique && k < fileKeys.size() && SameBytes(keys[k], fileKeys[k]) &&
                   HoldsEveryRecordOnce(fileKeys[k]);
    table.keys.push_back(key);
  }
  return table;
}

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string SqlTypeName(ColumnType type, char dataType, SqlDialect dialect) {
  const bool postgres = dialect == SqlDialect::kPostgres;
  switch (type) {
    case ColumnType::kInteger:
      return postgres && dataType == 'I' ? "SMALLINT" : "INTEGER";
    case ColumnType::kDecimal:
      return postgres ? "NUMERIC(19,4)" : "NUMERIC";
    case ColumnType::kReal:
      return postgres && dataType == 'N' ? "DOUBLE PRECISION" : "REAL";
    // SQLite has no date type: its dates are ISO text.
    case ColumnType::kDate:
      return postgres ? "DATE" : "TEXT";
    case ColumnType::kTimestamp:
      return postgres ? "TIMESTAMP" : "TEXT";
    case ColumnType::kTime:
      return postgres ? "TIME" : "TEXT";
    default:
      return "TEXT";
  }
}

std::string CreateTableSql(const SqlTable& table, const std::vector<ExportColumn>& columns,
                           SqlDialect dialect, bool ifNotExists) {
  std::string sql = std::string(ifNotExists ? "CREATE TABLE IF NOT EXISTS " : "CREATE TABLE ") +
                    QuoteIdentifier(table.name) + " (\n";
  for (size_t k = 0; k < table.columns.size(); ++k) {
    sql += "  " + QuoteIdentifier(table.columns[k]) + " " +
           SqlTypeName(table.types[k], columns[k].dataType, dialect);
    if (k + 1 < table.columns.size()) sql += ",\n";
  }
  for (const SqlKey& key : table.keys) {
    if (key.number != 0 || !key.unique) continue;
    sql += ",\n  PRIMARY KEY (";
    for (size_t i = 0; i < key.columns.size(); ++i)
      sql += (i ? ", " : "") + QuoteIdentifier(table.columns[key.columns[i]]);
    sql += ")";
  }
  sql += "\n);\n";
  return sql;
}

std::string CreateIndexesSql(const SqlTable& table, bool ifNotExists) {
  std::string sql;
  for (const SqlKey& key : table.keys) {
    if (key.number == 0 && key.unique) continue;
    sql += std::string(ifNotExists ? "CREATE INDEX IF NOT EXISTS " : "CREATE INDEX ") +
           QuoteIdentifier(table.name + "_key" + std::to_string(key.number)) + " ON " +
           QuoteIdentifier(table.name) + " (";
    for (size_t i = 0; i < key.columns.size(); ++i)
      sql += (i ? ", " : "") + QuoteIdentifier(table.columns[key.columns[i]]);
    sql += ");\n";
  }
  return sql;
}

void AppendSqlString(std::string_view text, SqlDialect dialect, std::string& out) {
  out.push_back('\'');
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') {
      if (dialect == SqlDialect::kPostgres) continue;
      // A run of NUL bytes as char(0, ...) joined to the text around it.
      out.append("' || char(0");
      while (i + 1 < text.size() && text[i + 1] == '\0') {
        out.append(", 0");
        ++i;
      }
      out.append(") || '");
      continue;
    }
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  out.push_back('\'');
}

}  // namespace hv::output
