/*
 * Turns a file definition and its export columns into SQL text. DescribeTable builds a description
 * that does not depend on the dialect, in which keys refer to columns by index, and CreateTableSql
 * and CreateIndexesSql write it out. Key 0 becomes the primary key when it is unique; the other
 * keys get plain indexes.
 */
#include "tool/sql_schema.h"

#include "platform/ascii.h"
#include "platform/little_endian.h"

namespace hv::tool {
namespace {

// The duplicate flag and both null flags each make a key not unique; the segmented flag only joins
// a segment to the next one.
constexpr uint16_t kDuplicates = 0x0001;
constexpr uint16_t kNullAll = 0x0008;
constexpr uint16_t kSegmented = 0x0010;
constexpr uint16_t kNullAny = 0x0200;

bool IsAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

}  // namespace

// Makes a lower-case name of letters, digits and underscores: "Year-Built (ft)" gives
// year_built_ft and "2nd" gives _2nd. A run of other characters becomes one underscore, written
// only when a further letter or digit follows, so none is left at either end.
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

// Per key of a file's statistics: it allows duplicates or leaves records
// out (a null key).
std::vector<bool> KeysNotUnique(const std::string& stat) {
  std::vector<bool> notUnique;
  bool any = false;
  for (size_t at = 16; at + 16 <= stat.size(); at += 16) {
    const uint16_t flags = ReadLE16(stat.data() + at + 4);
    // A flag on one segment marks the whole key, so it is carried along until the key's last
    // segment. Flags 0x10, 0x01, 0 give true for key 0 and false for key 1.
    any = any || (flags & (kDuplicates | kNullAll | kNullAny)) != 0;
    if (flags & kSegmented) continue;
    notUnique.push_back(any);
    any = false;
  }
  return notUnique;
}

}  // namespace

SqlTable DescribeTable(const Model& model, int16_t slot, const std::vector<ExportColumn>& columns,
                       const std::string& tableName, bool typed, const std::string& fileStat) {
  const std::vector<bool> fileNotUnique = KeysNotUnique(fileStat);
  SqlTable table;
  table.name = tableName;
  for (const ExportColumn& c : columns) {
    const std::string base = SqlName(c.name);
    std::string name = base;
    // Different field names can give one SQL name. Three fields called Name become name, name_2
    // and name_3, each tried against the columns already taken.
    for (int n = 2;; ++n) {
      bool taken = false;
      for (const auto& other : table.columns) taken = taken || other == name;
      if (!taken) break;
      name = base + "_" + std::to_string(n);
    }
    table.columns.push_back(name);
    table.types.push_back(typed ? c.type : ColumnType::kText);
  }
  // The keys, segment after segment: a segment with the segmented flag goes
  // on into the next one.
  const FileDef& file = model.fileDefs.at(slot);
  SqlKey key;
  bool whole = true;
  uint16_t flags = 0;
  for (int16_t s = 0; s <= file.lastSegment; ++s) {
    const std::string& spec = model.keySegSpecs.at(slot, s);
    // A segment's position, length and flags take six bytes; a shorter entry ends the list of
    // keys.
    if (spec.size() < 6) break;
    const auto position = static_cast<int16_t>(ReadLE16(spec.data()));
    const auto length = static_cast<int16_t>(ReadLE16(spec.data() + 2));
    const uint16_t segmentFlags = ReadLE16(spec.data() + 4);
    flags |= segmentFlags;
    bool found = false;
    for (size_t k = 0; k < columns.size() && !found; ++k) {
      const FieldDef& f = model.fieldDefs.at(slot, columns[k].field);
      // Only a segment that covers a field exactly matches. One over part of a field, or over a
      // field that is not exported, has no column.
      if (f.position == position && f.length == length) {
        key.columns.push_back(k);
        found = true;
      }
    }
    whole = whole && found;
    // The columns, flags and whole carry over into the next segment, as the key is not finished
    // yet.
    if (segmentFlags & kSegmented) continue;
    // Formatted values may round two keys to one text: no unique key then.
    key.unique = typed && (flags & (kDuplicates | kNullAll | kNullAny)) == 0;
    // The file's statistics can only take uniqueness away from what the definition says. A key
    // number the file does not have counts as not unique.
    if (!fileStat.empty())
      key.unique = key.unique && static_cast<size_t>(key.number) < fileNotUnique.size() &&
                   !fileNotUnique[static_cast<size_t>(key.number)];
    // A key with an unmatched segment is left out, since its remaining columns would be a
    // different key. The number still advances, so that index names and fileNotUnique keep to the
    // file's key numbers.
    if (whole && !key.columns.empty()) table.keys.push_back(key);
    ++key.number;
    key.columns.clear();
    whole = true;
    flags = 0;
  }
  return table;
}

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // A quote inside the name is doubled: a"b becomes "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// The data type letter matters only for PostgreSQL, whose REAL has four bytes, so N needs DOUBLE
// PRECISION; SQLite's REAL already has eight. NUMERIC(19,4) holds the 19 digits of a 64-bit count
// of ten-thousandths.
std::string SqlTypeName(ColumnType type, char dataType, SqlDialect dialect) {
  const bool postgres = dialect == SqlDialect::kPostgres;
  switch (type) {
    case ColumnType::kInteger:
      return postgres && dataType == 'I' ? "SMALLINT" : "INTEGER";
    case ColumnType::kDecimal:
      return postgres ? "NUMERIC(19,4)" : "NUMERIC";
    case ColumnType::kReal:
      return postgres && dataType == 'N' ? "DOUBLE PRECISION" : "REAL";
    default:
      return "TEXT";
  }
}

// The columns must be the list DescribeTable was given, in the same order, because names, types
// and data type letters are paired by position.
std::string CreateTableSql(const SqlTable& table, const std::vector<ExportColumn>& columns,
                           SqlDialect dialect) {
  std::string sql = "CREATE TABLE " + QuoteIdentifier(table.name) + " (\n";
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

std::string CreateIndexesSql(const SqlTable& table) {
  std::string sql;
  for (const SqlKey& key : table.keys) {
    // This is the exact opposite of the primary key's condition in CreateTableSql, so each key of
    // the table is written once. A unique key other than 0 still gets a plain index.
    if (key.number == 0 && key.unique) continue;
    sql += "CREATE INDEX " + QuoteIdentifier(table.name + "_key" + std::to_string(key.number)) +
           " ON " + QuoteIdentifier(table.name) + " (";
    for (size_t i = 0; i < key.columns.size(); ++i)
      sql += (i ? ", " : "") + QuoteIdentifier(table.columns[key.columns[i]]);
    sql += ");\n";
  }
  return sql;
}

void AppendSqlString(std::string_view text, SqlDialect dialect, std::string& out) {
  out.push_back('\'');
  for (char c : text) {
    if (c == '\'') out.push_back('\'');
    // PostgreSQL text cannot hold a NUL character, so it is dropped there; for SQLite it stays.
    if (c == '\0' && dialect == SqlDialect::kPostgres) continue;
    out.push_back(c);
  }
  out.push_back('\'');
}

}  // namespace hv::tool
