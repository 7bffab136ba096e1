// hvtool describe: what a dictionary's definitions hold, field by field and
// key by key, with what hvtool export makes of each field (its SQL column,
// its types, whether it is a date), as a table for people or as JSON for
// tools.
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "apps/hvtool/commands.h"
#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/data/info_commands.h"
#include "apps/hvtool/export/output_names.h"
#include "engine/key_codec.h"
#include "output/field_values.h"
#include "output/sql_keys.h"
#include "output/table_format.h"
#include "platform/ascii.h"

namespace hv::tool {
namespace {

namespace flag = engine::keyflag;

// A segment's flags in words, the "segmented" that joins it to the next
// one left out (the segments are listed under their key).
std::vector<std::string> FlagWords(uint16_t flags) {
  const std::pair<uint16_t, const char*> words[] = {
      {flag::kDuplicates, "duplicates"},
      {flag::kModifiable, "modifiable"},
      {flag::kBinary, "binary"},
      {flag::kNullKey, "null key"},
      {flag::kAltCollating, "alternate collating sequence"},
      {flag::kDescending, "descending"},
      {flag::kExtendedType, "extended type"},
      {flag::kAnySegmentNull, "any segment null"},
      {flag::kCaseInsensitive, "case-insensitive"},
  };
  // The words follow the order of the table above, and a bit that has no entry there adds nothing.
  std::vector<std::string> out;
  for (const auto& [bit, word] : words)
    if (flags & bit) out.emplace_back(word);
  return out;
}

std::string Utf8(std::string_view cp437) {
  std::string out;
  AppendCp437AsUtf8(cp437, out);
  return out;
}

// What describe says of one definition.
struct Described {
  std::string name;
  int recordLength = 0;
  std::vector<ExportColumn> columns;
  // Points into the model's field definitions, one per entry of `columns` and in the same order,
  // so the ToolRun that owns the model must outlive this object.
  std::vector<const FieldDef*> fields;
  // Its column names and types are read with the same index as `columns` and `fields`.
  SqlTable table;
  std::vector<KeySegments> keys;
  const Model* model = nullptr;

  // The names of the fields a segment's bytes cover.
  std::vector<std::string> FieldsOf(const SegmentBytes& s) const {
    std::vector<std::string> names;
    for (size_t k = 0; k < columns.size(); ++k) {
      const FieldDef& f = *fields[k];
      // Tests for overlap, so a partly covered field counts too. A field at 10 with length 5 ends
      // before 15; a segment at 14 with length 2 shares byte 14 with it, since 10 < 16 and 15 >
      // 14.
      if (f.position < s.position + s.length && f.position + f.length > s.position)
        names.push_back(columns[k].name);
    }
    return names;
  }
  bool PrimaryKey(size_t key) const {
    // Holds for key 0 alone, and then just when the SQL table lists that key as unique; a key
    // missing from the list gives false.
    for (const SqlKey& k : table.keys)
      if (k.number == static_cast<int>(key) && k.number == 0 && k.unique) return true;
    return false;
  }
};

std::string DateText(const ExportColumn& c) {
  if (c.date.kind == DateKind::kNone) return "";
  return std::string(DateKindName(c.date.kind)) +
         (c.date.dayCount ? " (day count)" : " (YYYYMMDD)");
}

std::string Picture(const FieldDef& f) { return Utf8(TrimBlanks(f.picture)); }

void WriteText(const Described& d, std::ostream& out) {
  out << d.name << ": record length " << d.recordLength << ", " << d.columns.size() << " fields, "
      << d.keys.size() << " keys\n";
  // The starting widths are the lengths of the headings NAME, PICTURE and COLUMN, so a heading
  // fits even when the values below it are shorter.
  int nameWidth = 4, pictureWidth = 7, columnWidth = 6;
  auto width = [](const std::string& s) { return static_cast<int>(s.size()); };
  for (size_t k = 0; k < d.columns.size(); ++k) {
    // Names and pictures are measured after conversion to UTF-8, in the form in which the rows
    // print them.
    nameWidth = std::max(nameWidth, width(Utf8(d.columns[k].name)));
    pictureWidth = std::max(pictureWidth, width(Picture(*d.fields[k])));
    columnWidth = std::max(columnWidth, width(d.table.columns[k]));
  }
  out << std::left << "  " << std::setw(4) << "#" << std::setw(nameWidth + 2) << "NAME"
      << "TYPE  LENGTH  SLOT  " << std::setw(pictureWidth + 2) << "PICTURE"
      << std::setw(columnWidth + 2) << "COLUMN" << std::setw(18) << "POSTGRESQL" << std::setw(9)
      << "SQLITE"
      << "DATE\n";
  for (size_t k = 0; k < d.columns.size(); ++k) {
    const ExportColumn& c = d.columns[k];
    const FieldDef& f = *d.fields[k];
    const std::string name = Utf8(c.name);
    // Each row is built apart from `out` so that its padding can be trimmed at the end. The fixed
    // widths 6, 6 and 6 plus two blanks make up the 20 characters of the heading "TYPE  LENGTH
    // SLOT  ".
    std::ostringstream line;
    line << "  " << std::left << std::setw(4) << c.field << name
         << std::string(static_cast<size_t>(nameWidth + 2 - width(name)), ' ') << std::setw(6)
         << c.dataType << std::right << std::setw(6) << f.length << std::setw(6) << f.slot << "  "
         << std::left << std::setw(pictureWidth + 2) << Picture(f) << std::setw(columnWidth + 2)
         << d.table.columns[k] << std::setw(18)
         << SqlTypeName(d.table.types[k], c.dataType, SqlDialect::kPostgres) << std::setw(9)
         << SqlTypeName(d.table.types[k], c.dataType, SqlDialect::kSqlite) << DateText(c);
    // A field that is no date has an empty last column, which would leave the padding of the
    // SQLite column at the end of the line. The trimming loop needs no empty check, as the row
    // holds at least the field number.
    std::string text = line.str();
    while (text.back() == ' ') text.pop_back();
    out << text << "\n";
  }
  for (size_t k = 0; k < d.keys.size(); ++k) {
    out << "  key " << k << (d.PrimaryKey(k) ? " (the primary key)" : "") << ":";
    if (d.keys[k].empty()) out << " no segment";
    out << "\n";
    for (const SegmentBytes& s : d.keys[k]) {
      std::string fields, flags;
      for (const std::string& n : d.FieldsOf(s)) fields += (fields.empty() ? "" : ", ") + Utf8(n);
      for (const std::string& w : FlagWords(s.flags)) flags += (flags.empty() ? "" : ", ") + w;
      // The range shows both end bytes, hence the minus 1: position 5 with length 4 prints as 5-8.
      out << "    bytes " << s.position << "-" << s.position + s.length - 1 << " ("
          << (fields.empty() ? "no whole field" : fields) << ")"
          << (flags.empty() ? "" : ": " + flags) << "\n";
    }
  }
}

// Appends one complete JSON object to `out` and leaves what is already there, so the caller can
// collect several in one document and put the separators between them.
void WriteJson(const Described& d, std::string& out) {
  out += "{\"name\":";
  AppendJsonString(d.name, out);
  out += ",\"recordLength\":" + std::to_string(d.recordLength) + ",\"fields\":[";
  for (size_t k = 0; k < d.columns.size(); ++k) {
    const ExportColumn& c = d.columns[k];
    const FieldDef& f = *d.fields[k];
    out += k ? ",{" : "{";
    out += "\"number\":" + std::to_string(c.field) + ",\"name\":";
    AppendJsonString(Utf8(c.name), out);
    out += ",\"type\":";
    // The type is a single character, made into a string of length one so that it is quoted and
    // escaped like the other texts.
    AppendJsonString(std::string(1, c.dataType), out);
    out += ",\"length\":" + std::to_string(f.length) + ",\"slot\":" + std::to_string(f.slot) +
           ",\"position\":" + std::to_string(f.position) + ",\"picture\":";
    AppendJsonString(Picture(f), out);
    out += ",\"column\":";
    AppendJsonString(d.table.columns[k], out);
    out += ",\"postgres\":";
    AppendJsonString(SqlTypeName(d.table.types[k], c.dataType, SqlDialect::kPostgres), out);
    out += ",\"sqlite\":";
    AppendJsonString(SqlTypeName(d.table.types[k], c.dataType, SqlDialect::kSqlite), out);
    out += ",\"date\":";
    // The "date" member is present for every field, null when it is no date, while "dateHolds"
    // appears just for dates.
    if (c.date.kind == DateKind::kNone) {
      out += "null";
    } else {
      AppendJsonString(DateKindName(c.date.kind), out);
      out += c.date.dayCount ? ",\"dateHolds\":\"day count\"" : ",\"dateHolds\":\"YYYYMMDD\"";
    }
    out += "}";
  }
  out += "],\"keys\":[";
  for (size_t k = 0; k < d.keys.size(); ++k) {
    out += k ? ",{" : "{";
    out += "\"number\":" + std::to_string(k) +
           ",\"primaryKey\":" + (d.PrimaryKey(k) ? "true" : "false") + ",\"segments\":[";
    // A key without segments still gets its object, with an empty "segments" array.
    for (size_t s = 0; s < d.keys[k].size(); ++s) {
      const SegmentBytes& seg = d.keys[k][s];
      out += s ? ",{" : "{";
      out += "\"position\":" + std::to_string(seg.position) +
             ",\"length\":" + std::to_string(seg.length) + ",\"fields\":[";
      // FieldsOf returns the names as the definition holds them, so each is converted to UTF-8
      // when it is written, as in the field list above.
      const auto fields = d.FieldsOf(seg);
      for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ",";
        AppendJsonString(Utf8(fields[i]), out);
      }
      out += "],\"flags\":[";
      const auto words = FlagWords(seg.flags);
      for (size_t i = 0; i < words.size(); ++i) {
        if (i) out += ",";
        AppendJsonString(words[i], out);
      }
      out += "]}";
    }
    out += "]}";
  }
  out += "]}";
}

}  // namespace

int RunDescribe(const std::string& dictionary, const std::vector<std::string>& wanted, bool json,
                const std::string& passthru, std::ostream& out, std::ostream& err) {
  std::vector<std::string> names = wanted;
  std::string error;
  // An empty list stands for all definitions, and the names are then taken from the dictionary
  // itself. If that fails, nothing is written to `out`, not even the opening of the JSON document.
  if (names.empty() && !DefinitionNames(dictionary, names, error)) {
    err << "hvtool: describe: " << error << "\n";
    return 1;
  }
  int failed = 0;
  // The JSON is gathered here and written after the loop, while messages go to `err`, so a
  // definition that fails does not break up the document.
  std::string doc = "{\"definitions\":[";
  // Counts the definitions shown, not the loop's turns, because separators depend on it: when the
  // first name fails, the second is still written without a leading comma or blank line.
  size_t written = 0;
  for (const std::string& name : names) {
    // A new run for each name, so no slot contents or messages carry over from the previous
    // definition; the passthru file is read again each time. It is declared before `d`, which
    // holds pointers into its model and is therefore destroyed first.
    ToolRun t;
    Described d;
    // The columns are derived from the slot that ReadDefinition has just filled, so the order
    // matters. Either call leaves its reason in `error`; the name is then reported and the loop
    // goes on with the next one.
    if (!ReadDefinition(t, dictionary, AsciiUpper(name), error, passthru) ||
        !ExportColumns(t.run.model, kToolSlot, d.columns, error)) {
      err << "hvtool: describe: " << name << ": " << error << "\n";
      ++failed;
      continue;
    }
    const Model& m = t.run.model;
    d.name = AsciiUpper(name);
    d.recordLength = m.fileDefs.at(kToolSlot).definedRecLen;
    // Keeps `fields` in step with `columns`, which the writers index together.
    for (const ExportColumn& c : d.columns) d.fields.push_back(&m.fieldDefs.at(kToolSlot, c.field));
    d.table = DescribeTable(m, kToolSlot, d.columns, SqlName(d.name), true);
    d.keys = DefinitionKeys(m, kToolSlot);
    if (json) {
      doc += written++ ? ",\n" : "\n";
      WriteJson(d, doc);
    } else {
      if (written++) out << "\n";
      WriteText(d, out);
    }
  }
  // Closes the array and the object opened in `doc`. With no definition written the result is
  // still valid JSON, holding an empty array.
  if (json) out << doc << "\n]}\n";
  // One failed definition is enough for exit code 1, even if the others were shown.
  return failed == 0 ? 0 : 1;
}

void AddDescribeCommand(CLI::App& app, int& exitCode) {
  struct Options {
    std::string dictionary, passthru, format = "text";
    std::vector<std::string> names;
  };
  // The parser writes into these options after this function has returned, so they live on the
  // heap and the callback's copy of the pointer keeps them alive.
  auto o = std::make_shared<Options>();
  CLI::App* cmd = app.add_subcommand(
      "describe", "Show a dictionary's definitions field by field, as hvtool export sees them");
  cmd->add_option("DICTIONARY", o->dictionary, "The dictionary file")->required();
  cmd->add_option("NAME", o->names, "Definitions (default: all)");
  cmd->add_option("--format", o->format, "text or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  AddPassthruOption(*cmd, o->passthru);
  cmd->footer(
      "Examples:\n"
      "  hvtool describe suite/HV6CRET.FYL INVOICE\n"
      "  hvtool describe suite/HV6CRET.FYL --format json | python3 -m json.tool\n"
      "Each field: its number, name, type letter, length, value slot, picture, the column\n"
      "hvtool export makes of it (name, PostgreSQL and SQLite types) and whether its\n"
      "picture shows a date; each key: its segments' bytes, fields and flags.");
  // Runs when the command line is parsed with this subcommand. `exitCode` is captured by reference
  // and must therefore still exist at that time.
  cmd->callback([o, &exitCode] {
    exitCode = RunDescribe(o->dictionary, o->names, o->format == "json", o->passthru, std::cout,
                           std::cerr);
  });
}

}  // namespace hv::tool
