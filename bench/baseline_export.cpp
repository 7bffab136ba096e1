// baseline_export DATAFILE TEXTFILE: the floor of an export of HVDETAIL.DAT,
// for the whole-process benchmark (export_bench.sh).
// baseline_export --make-plain DATAFILE PLAINFILE: the same records stored
// the way a hand-written program would keep them: a plain rowid table
// t(id, key, data) in the order they were written, with an index on key 0.
// baseline_export --plain PLAINFILE TEXTFILE: the export of such a file,
// walked through that index (every row a lookup in the table).
//
// What a hand-written export of one known file would do: read the engine's
// SQLite file directly (table k0 holds every record, clustered by the
// order-preserving bytes of key 0 and the record address, so a scan of it is
// the walk in key order), decode the ten fields of the file's fixed layout and
// format each column with snprintf, the thousands separators put in by hand,
// into the same text hvexport writes: upper-cased names in the header, numbers
// right-justified in the widths of their pictures, character values with CR
// and LF as blanks and outer blanks removed, a tab after every column, CR LF
// after every line. Nothing here reads the dictionary or allocates per record.
#include <sqlite3.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class Kind { kText, kInt16, kInt32, kDouble, kCurrency };

struct Column {
  const char* header;
  size_t offset, length;
  Kind kind;
  int width;     // the picture's width
  int decimals;  // digits after the point
  int digits;    // least integer digits (leading zeros)
  bool grouped;  // thousands separators
};

// HVDETAIL as the sample dictionary defines it (90-byte records).
constexpr Column kColumns[] = {
    {"INVOICE NO", 0, 10, Kind::kText, 0, 0, 0, false},
    {"LINE NO", 10, 2, Kind::kInt16, 3, 0, 3, false},  // 000
    {"SERVICE", 12, 2, Kind::kText, 0, 0, 0, false},
    {"RATE CODE", 14, 6, Kind::kText, 0, 0, 0, false},
    {"METER NO", 20, 12, Kind::kText, 0, 0, 0, false},
    {"CONSUMPTION", 32, 4, Kind::kInt32, 9, 0, 1, true},    // #,###,##0
    {"UNIT PRICE", 36, 8, Kind::kDouble, 7, 4, 1, false},   // #0.0000
    {"AMOUNT", 44, 8, Kind::kCurrency, 8, 2, 1, true},      // #,##0.00
    {"TAX AMOUNT", 52, 8, Kind::kCurrency, 8, 2, 1, true},  // #,##0.00
    {"DESCRIPTION", 60, 30, Kind::kText, 0, 0, 0, false},
};
constexpr size_t kRecordLength = 90;

template <typename T>
T Read(const unsigned char* record, size_t offset) {
  T v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

// Appends digits (a whole number as text) with a "," every three from the right.
char* Grouped(char* out, const char* digits, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) *out++ = ',';
    *out++ = digits[i];
  }
  return out;
}

// The number's text: sign, integer digits (grouped or zero-filled), then
// the fraction.
int Number(char* out, bool negative, uint64_t whole, const char* fraction, const Column& c) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%0*" PRIu64, c.digits, whole);
  char* p = out;
  if (negative) *p++ = '-';
  if (c.grouped) {
    p = Grouped(p, digits, n);
  } else {
    std::memcpy(p, digits, static_cast<size_t>(n));
    p += n;
  }
  if (c.decimals > 0) p += std::snprintf(p, 16, ".%s", fraction);
  return static_cast<int>(p - out);
}

// Writes the column's text followed by a tab at out; returns the end.
char* Format(char* out, const unsigned char* record, const Column& c) {
  if (c.kind == Kind::kText) {
    const unsigned char* s = record + c.offset;
    size_t begin = 0, end = c.length;
    auto blank = [](unsigned char b) { return b == ' ' || b == '\r' || b == '\n'; };
    while (begin < end && blank(s[begin])) ++begin;
    while (end > begin && blank(s[end - 1])) --end;
    for (size_t i = begin; i < end; ++i)
      *out++ = s[i] == '\r' || s[i] == '\n' ? ' ' : static_cast<char>(s[i]);
    *out++ = '\t';
    return out;
  }
  char text[64];
  int n = 0;
  switch (c.kind) {
    case Kind::kInt16:
    case Kind::kInt32: {
      const int64_t v = c.kind == Kind::kInt16 ? Read<int16_t>(record, c.offset)
                                               : Read<int32_t>(record, c.offset);
      n = Number(text, v < 0, static_cast<uint64_t>(v < 0 ? -v : v), "", c);
      break;
    }
    case Kind::kDouble: {
      const double v = Read<double>(record, c.offset);
      char fixed[48];
      std::snprintf(fixed, sizeof fixed, "%.*f", c.decimals, v < 0 ? -v : v);
      char* point = std::strchr(fixed, '.');
      *point = '\0';
      uint64_t whole = 0;
      for (const char* d = fixed; *d; ++d) whole = whole * 10 + static_cast<uint64_t>(*d - '0');
      n = Number(text, v < 0 && std::strspn(fixed, "0") != std::strlen(fixed), whole, point + 1, c);
      break;
    }
    default: {  // currency: ten-thousandths, shown to the cent
      const int64_t v = Read<int64_t>(record, c.offset);
      const int64_t cents = (v + (v < 0 ? -50 : 50)) / 100;
      const uint64_t magnitude = static_cast<uint64_t>(cents < 0 ? -cents : cents);
      char fraction[4];
      std::snprintf(fraction, sizeof fraction, "%02" PRIu64, magnitude % 100);
      n = Number(text, cents < 0, magnitude / 100, fraction, c);
      break;
    }
  }
  for (int i = n; i < c.width; ++i) *out++ = ' ';
  std::memcpy(out, text, static_cast<size_t>(n));
  out += n;
  *out++ = '\t';
  return out;
}

}  // namespace

// Copies the records of the engine's file into a new plain table, in the
// order of their addresses (the order they were written).
int MakePlain(const char* source, const char* target) {
  sqlite3* db = nullptr;
  std::remove(target);
  if (sqlite3_open(target, &db) != SQLITE_OK) {
    std::fprintf(stderr, "baseline_export: cannot create %s\n", target);
    return 1;
  }
  char* error = nullptr;
  const std::string sql = std::string("ATTACH '") + source +
                          "' AS engine; CREATE TABLE t(id INTEGER PRIMARY KEY, key BLOB NOT NULL,"
                          " data BLOB NOT NULL); CREATE INDEX t_key ON t(key); BEGIN;"
                          " INSERT INTO t(key, data) SELECT key, data FROM engine.k0 ORDER BY id;"
                          " COMMIT;";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "baseline_export: %s\n", error != nullptr ? error : "failed");
    return 1;
  }
  return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}

int main(int argc, char** argv) {
  const bool plain = argc == 4 && std::strcmp(argv[1], "--plain") == 0;
  if (argc == 4 && std::strcmp(argv[1], "--make-plain") == 0) return MakePlain(argv[2], argv[3]);
  if (plain) ++argv;
  if (argc != 3 && !plain) {
    std::fprintf(stderr,
                 "usage: baseline_export DATAFILE TEXTFILE\n"
                 "       baseline_export --make-plain DATAFILE PLAINFILE\n"
                 "       baseline_export --plain PLAINFILE TEXTFILE\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "baseline_export: cannot open %s\n", argv[1]);
    return 1;
  }
  sqlite3_stmt* walk = nullptr;
  const char* query = plain ? "SELECT data FROM t INDEXED BY t_key ORDER BY key"
                            : "SELECT data FROM k0 ORDER BY key, id";
  if (sqlite3_prepare_v2(db, query, -1, &walk, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "baseline_export: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "baseline_export: cannot write %s\n", argv[2]);
    return 1;
  }
  static char buffer[1 << 16];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  char line[1024];
  char* p = line;
  for (const Column& c : kColumns) p += std::snprintf(p, 64, "%s\t", c.header);
  *p++ = '\r';
  *p++ = '\n';
  std::fwrite(line, 1, static_cast<size_t>(p - line), out);
  int64_t lines = 0;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(walk)) == SQLITE_ROW) {
    const auto* record = static_cast<const unsigned char*>(sqlite3_column_blob(walk, 0));
    if (record == nullptr || static_cast<size_t>(sqlite3_column_bytes(walk, 0)) != kRecordLength) {
      std::fprintf(stderr, "baseline_export: a record is not %zu bytes long\n", kRecordLength);
      return 1;
    }
    p = line;
    for (const Column& c : kColumns) p = Format(p, record, c);
    *p++ = '\r';
    *p++ = '\n';
    std::fwrite(line, 1, static_cast<size_t>(p - line), out);
    ++lines;
  }
  sqlite3_finalize(walk);
  sqlite3_close(db);
  if (rc != SQLITE_DONE || std::fclose(out) != 0) {
    std::fprintf(stderr, "baseline_export: the export failed\n");
    return 1;
  }
  std::fprintf(stderr, "baseline_export: %" PRId64 " lines written to %s\n", lines, argv[2]);
  return 0;
}
