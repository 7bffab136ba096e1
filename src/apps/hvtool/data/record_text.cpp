/*
 * Turns lines of the text export back into fixed-length records, and converts records to and from
 * hexadecimal or printable text. PlanColumns has to run first: it stores each field's scale and
 * prepared picture in a plan that CheckHeader and TsvToRecord then walk in step with the split
 * columns. For a number, the text is checked, stripped of what the picture added, read into its
 * type, and formatted again to see whether the picture could have written it. Only then do bytes
 * go into the record. Failures return false and leave a message in the caller's error string.
 */
#include "apps/hvtool/data/record_text.h"

#include <cstring>

#include "apps/hvtool/data/number_check.h"
#include "convert/number_picture.h"
#include "dictionary/data_types.h"
#include "dictionary/dictionary_items.h"
#include "environment/text_ops.h"
#include "platform/ascii.h"
#include "platform/little_endian.h"

namespace hv::tool {
namespace {

// One carriage return goes first and then one tab, so the tab that closes the last column does not
// count as another column: "A\tB\t\r" gives two columns. An empty line still gives one empty
// column.
std::vector<std::string> SplitColumns(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty() && line.back() == '\t') line.pop_back();
  std::vector<std::string> columns;
  size_t at = 0;
  for (;;) {
    const size_t tab = line.find('\t', at);
    columns.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return columns;
}

// Trailing blanks are cut from the stored name so that it compares equal to a header column, which
// is taken as it stands.
std::string FieldName(ToolRun& t, int16_t field) {
  return AsciiUpper(TrimText(Trim::kTrailing, t.run.model.fieldDefs.at(kToolSlot, field).name));
}

std::string Trimmed(const std::string& text) { return TrimText(Trim::kBoth, text); }

// Whether the picture could have written the number read from text: the
// value, formatted as the export formats it, fits the picture's width (a
// digit more, or a minus sign a picture of zeros has no place for, does not:
// the export would show "Format Too Short" for it). The value is in the
// variable of the field's type, the others are 0.
bool PictureWrites(const FieldDef& f, const ColumnPlan& c, const std::string& text, double d,
                   float s, int16_t i, int32_t l, int64_t cur, std::string& error) {
  std::string shown;
  const std::string_view type(&f.dataType, 1);
  // Only a value too wide for the picture is refused here; any other outcome of the formatting
  // counts as writable. The text built in shown then serves the message: -1 under the picture "00"
  // becomes "-01", three characters for two places.
  if (AppendNumberText(1, 0, type, c.picture, d, s, i, l, cur, shown).problem !=
      NumberProblem::kTooShort)
    return true;
  error = QuotedValue(text) + " is not a number the picture \"" + Trimmed(f.picture) +
          "\" writes: it would be written \"" + Trimmed(shown) + "\", wider than the picture";
  return false;
}

// Writes to at only after every check has passed, so a refused value leaves those bytes as the
// caller set them. The caller must provide room for the full width of the type.
bool PutNumber(const FieldDef& f, const ColumnPlan& c, const std::string& text, char* at,
               std::string& error) {
  bool negative = false;
  std::string why;
  if (!CheckNumberText(text, f.picture, negative, why)) {
    error = QuotedValue(text) + " is not a number: " + why;
    return false;
  }
  // A negative value may have been scaled by a picture section of its own, so the sign found by
  // the check picks the scale to undo. With scale 2, "12.5%" becomes "0.125".
  std::string plain = UnscaledNumberText(text, negative ? c.negativeScale : c.scale);
  // A sign the reader does not see (parentheses) is put in front.
  if (negative && !plain.starts_with("-")) plain.insert(0, "-");
  // All five start at zero because the reading fills the one for the field's type, while
  // PictureWrites passes the whole set on to the formatter.
  double d = 0;
  float s = 0;
  int16_t i = 0;
  int32_t l = 0;
  int64_t cur = 0;
  const std::string type(1, f.dataType);
  // Read without the dialog: a number the type cannot hold is this line's
  // fault, said with the line and column, not a type the program lacks.
  if (ReadNumberText(plain, type, d, s, i, l, cur).problem != NumberProblem::kNone) {
    error = QuotedValue(text) + " does not fit the type " + type;
    return false;
  }
  if (IsDigitDatePicture(f.picture) && (f.dataType == 'L' || f.dataType == 'I') &&
      !IsCalendarDate(f.dataType == 'L' ? l : i)) {
    error = QuotedValue(text) + " is not a date of the calendar";
    return false;
  }
  if (!PictureWrites(f, c, text, d, s, i, l, cur, error)) return false;
  // Integers and the currency value are stored low byte first whatever the machine; the two
  // floating types are copied in the machine's own representation. The default case is the
  // eight-byte double.
  switch (f.dataType) {
    case 'I':
      WriteLE(at, static_cast<uint16_t>(i), 2);
      break;
    case 'L':
      WriteLE(at, static_cast<uint32_t>(l), 4);
      break;
    case '$':
      WriteLE(at, static_cast<uint64_t>(cur), 8);
      break;
    case 'S':
      std::memcpy(at, &s, 4);
      break;
    default:
      std::memcpy(at, &d, 8);
      break;
  }
  return true;
}

}  // namespace

// Plan entry k belongs to field k, and the later functions rely on that order. A field whose type
// has no numeric width keeps scale 0 and an unprepared picture. After a failure the plan holds
// just the fields before the bad one.
bool PlanColumns(ToolRun& t, int16_t lastField, std::vector<ColumnPlan>& plan, std::string& error) {
  plan.clear();
  for (int16_t k = 0; k <= lastField; ++k) {
    const FieldDef& f = t.run.model.fieldDefs.at(kToolSlot, k);
    ColumnPlan c;
    c.field = k;
    if (TypeWidth(f.dataType) != 0) {
      try {
        PreparePicture(f.picture, c.picture);
        const CompiledPicture& p = c.picture.compiled;
        c.scale = p.sectionCount > 0 ? p.sections[0].scale : 0;
        // A picture without a second section shows negative values through the first, so they
        // share its scale.
        c.negativeScale = p.sectionCount > 1 ? p.sections[1].scale : c.scale;
      } catch (const FatalError&) {
        error = "the picture of field " + FieldName(t, k) + " cannot be used";
        return false;
      }
    }
    plan.push_back(c);
  }
  return true;
}

bool CheckHeader(ToolRun& t, const std::vector<ColumnPlan>& plan, const std::string& line,
                 std::string& error) {
  const auto columns = SplitColumns(line);
  // The counts are compared first because the loop below indexes the columns by plan position.
  if (columns.size() != plan.size()) {
    error = "the header has " + std::to_string(columns.size()) + " columns, the definition " +
            std::to_string(plan.size()) + " fields";
    return false;
  }
  for (size_t k = 0; k < plan.size(); ++k) {
    if (columns[k] != FieldName(t, plan[k].field)) {
      error = "header column " + std::to_string(k + 1) + " is " + QuotedValue(columns[k]) +
              ", expected \"" + FieldName(t, plan[k].field) + "\"";
      return false;
    }
  }
  return true;
}

bool TsvToRecord(ToolRun& t, const std::vector<ColumnPlan>& plan, const std::string& line,
                 size_t recordLength, std::string& record, std::string& error) {
  const auto columns = SplitColumns(line);
  if (columns.size() != plan.size()) {
    error = std::to_string(columns.size()) + " columns where the definition has " +
            std::to_string(plan.size()) + " fields";
    return false;
  }
  // Blanks are laid down first, so bytes that no field covers stay blank. The line is converted
  // straight into this buffer, which means that after a failure it holds the columns before the
  // bad one and must not be used as a record.
  record.assign(recordLength, ' ');
  for (size_t k = 0; k < plan.size(); ++k) {
    const FieldDef& f = t.run.model.fieldDefs.at(kToolSlot, plan[k].field);
    // Positions in the definition count from 1. The caller's recordLength has to reach the end of
    // the last planned field.
    const size_t start = static_cast<size_t>(f.position - 1);
    const size_t length = static_cast<size_t>(f.length);
    char* at = record.data() + start;
    const std::string& text = columns[k];
    // Where a bad value stands, made only for the message.
    const auto where = [&] {
      return "column " + std::to_string(k + 1) + " (" + FieldName(t, plan[k].field) + "): ";
    };
    if (f.dataType == 'C') {
      if (text.size() > length) {
        error = where() + QuotedValue(text) + " is longer than the field's " +
                std::to_string(length) + " characters";
        return false;
      }
      // The field holds the text and blanks, no NUL.
      std::memcpy(at, text.data(), text.size());  // NOLINT(bugprone-not-null-terminated-result)
    } else if (TypeWidth(f.dataType) != 0) {
      std::memset(at, 0, length);
      if (!PutNumber(f, plan[k], text, at, error)) {
        error.insert(0, where());
        return false;
      }
    }
  }
  return true;
}

std::string QuotedValue(const std::string& value) {
  if (value.size() <= kQuotedBytes) return "\"" + value + "\"";
  return "\"" + value.substr(0, kQuotedBytes) + "\"... (" + std::to_string(value.size()) +
         " bytes)";
}

std::string UnscaledNumberText(const std::string& text, int scale) {
  bool negative = false, point = false, any = false;
  std::string whole, fraction;
  for (char c : text) {
    if (c == '-') {
      // A minus is taken as the sign only before the first digit or point, which is why
      // "2024-03-15" stays positive.
      if (!any && !negative) negative = true;
      continue;  // a "-" inside the number is the picture's own
    }
    if (c == '.') {
      // A second point ends the number: "1.2.3" is read as "1.2".
      if (point) break;
      point = true;
    } else if (c >= '0' && c <= '9') {
      (point ? fraction : whole).push_back(c);
    } else {
      continue;
    }
    any = true;
  }
  std::string digits = whole + fraction;
  // Text without a digit counts as zero, and a lone sign is dropped with it.
  if (digits.empty()) return "0";
  // The point is an index into the joined digits. "12.5%" with scale 2 has two whole digits, so
  // the index is 0 and "125" becomes "0.125".
  long pointAt = static_cast<long>(whole.size()) - scale;
  if (pointAt < 0) {
    // Zeros fill the gap when the point moves past the first digit: "0.3%" with scale 2 gives
    // index -1, the digits "03" become "003", and the result is "0.003".
    digits.insert(0, static_cast<size_t>(-pointAt), '0');
    pointAt = 0;
  }
  // A negative scale moves the point right: "1,235" with scale -3 gives index 7, so four digits
  // are padded to "1235000".
  if (pointAt > static_cast<long>(digits.size())) digits.append(pointAt - digits.size(), '0');
  std::string plain = negative ? "-" : "";
  plain += digits.substr(0, static_cast<size_t>(pointAt));
  if (plain.empty() || plain == "-") plain += "0";
  if (static_cast<size_t>(pointAt) < digits.size()) plain += "." + digits.substr(pointAt);
  return plain;
}

bool HexToBytes(const std::string& line, std::string& bytes, std::string& error) {
  bytes.clear();
  // Holds the first digit of a pair until the second arrives; -1 means that none is waiting. A
  // blank met while one waits is an error, so "4 1" is refused while "00ff" needs no blank. An
  // empty line succeeds with no bytes.
  int high = -1;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (high >= 0) {
        error = "a byte needs two hexadecimal digits";
        return false;
      }
      continue;
    }
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) {
      error = std::string("\"") + c + "\" is not a hexadecimal digit";
      return false;
    }
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) {
    error = "a byte needs two hexadecimal digits";
    return false;
  }
  return true;
}

std::string BytesToHex(const std::string& bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) hex.push_back(' ');
    // Without the unsigned type, a byte above 127 could be negative and index outside the digit
    // table.
    const auto b = static_cast<unsigned char>(bytes[i]);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

std::string BytesToPrintable(const std::string& bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Doubling the backslash keeps a literal "\x00" in the data distinct from a zero byte shown
    // that way.
    if (c == '\\') {
      text += "\\\\";
    } else if (b >= 32 && b < 127) {
      text.push_back(c);
    } else {
      text += "\\x";
      text.push_back(kDigits[b >> 4]);
      text.push_back(kDigits[b & 15]);
    }
  }
  return text;
}

}  // namespace hv::tool
