// Records as text lines for hvtool load and dump: the export's own text
// format read back into record bytes by the slot's definition, and records
// as hexadecimal or printable text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/hvtool/tool_run.h"
#include "convert/number_text.h"

namespace hv::tool {

// How each column of an export-format line goes back into the record.
struct ColumnPlan {
  int16_t field = 0;
  int scale = 0;            // the picture multiplies a value by 10^scale
  int negativeScale = 0;    // the same for a negative value
  PreparedPicture picture;  // a number's, to see what the export would write
};

// The columns of the slot's fields 0..lastField, as the export writes them.
// Fails when a numeric field's picture cannot be used.
bool PlanColumns(ToolRun& t, int16_t lastField, std::vector<ColumnPlan>& plan, std::string& error);

// Checks the header line: the upper-cased field names, a tab after each.
bool CheckHeader(ToolRun& t, const std::vector<ColumnPlan>& plan, const std::string& line,
                 std::string& error);

// Builds a record of recordLength bytes from one export-format line:
// character values blank-padded (longer than the field: an error), numbers
// read back from their text and scaled back where the picture scaled them.
// A number is taken only when its type holds it and the field's picture
// could have written it: formatted by the picture as the export formats it,
// it must fit the picture's width and show the sign the text shows. No
// dialog is shown; the error names the column and its field and quotes at
// most kQuotedBytes of the value.
bool TsvToRecord(ToolRun& t, const std::vector<ColumnPlan>& plan, const std::string& line,
                 size_t recordLength, std::string& record, std::string& error);

// How much of a bad value an error quotes.
inline constexpr size_t kQuotedBytes = 80;
// The value in double quotes, cut after kQuotedBytes with its length said:
// "ABC..." (20971520 bytes).
std::string QuotedValue(const std::string& value);

// A number's text as the picture showed it, back as plain decimal digits:
// only "-0123456789." kept, a "-" only in front (others are the picture's
// own), the decimal point moved by -scale places. "2024-03-15" gives
// "20240315"; "12.5%" with scale 2 gives "0.125".
std::string UnscaledNumberText(const std::string& text, int scale);

// Hexadecimal bytes, blanks between them allowed.
bool HexToBytes(const std::string& line, std::string& bytes, std::string& error);
std::string BytesToHex(const std::string& bytes);

// Bytes 32..126 as they are (a backslash doubled), others as \xHH.
std::string BytesToPrintable(const std::string& bytes);

}  // namespace hv::tool
