/*
 * Turns one dictionary line into changes of the slot's file, field, key and segment entries.
 * ApplyStatement picks the statement by keyword and hands field, key and segment lines to their
 * own functions, which count on the lines before them: the number of fields precedes the fields, a
 * key precedes its segments, and a segment names fields already read. Problems are raised as
 * run-time errors, and what a line changed before that stays changed.
 */
#include "dictionary/dictionary_statements.h"

#include "dictionary/data_types.h"
#include "environment/text_ops.h"
#include "platform/ascii.h"

namespace hv {
namespace {

bool Has(const std::string& line, const char* keyword) {
  return line.find(keyword) != std::string::npos;
}

char FirstChar(const std::string& item) { return item.empty() ? ' ' : item[0]; }

// A length item: a number, or PT$(p)[d], the text of passthru parameter p
// read as a number, or d when that is 0.
int16_t LengthItem(DataRun& run, const std::string& item) {
  if (!Has(AsciiUpper(item), "PT$(")) return NumberItem(item);
  const int16_t p = NumberItem(TextBetween(item, "(", ")"));
  const int16_t fromParam = NumberItem(run.env.pass.Get(p));
  return fromParam != 0 ? fromParam : NumberItem(TextBetween(item, "[", "]"));
}

void FieldLine(DataRun& run, ReaderState& st) {
  FileDef& file = run.model.fileDefs.at(st.slot);
  const int16_t number = NumberItem(TextBetween(st.line, "(", ")"));
  SplitLineItems(st.line, st.items);
  ++st.fieldCounter;
  // Fields must arrive as 0, 1, 2 and so on up to lastField. If the number equals the counter, the
  // order is right and the field must lie beyond the last, hence the flag passed on.
  if (number != st.fieldCounter || st.fieldCounter > file.lastField) {
    st.report.FieldOutOfOrder(st.lineCount, number == st.fieldCounter);
    RaiseError(err::kDefinitionError);
  }
  const LineItems& it = st.items;
  FieldDef& f = run.model.fieldDefs.at(st.slot, st.fieldCounter);
  f.name = FixedText(it[1], 15);
  f.length = LengthItem(run, it[2]);
  f.slot = NumberItem(TextBetween(it[3], "(", ")"));
  f.dataType = FirstChar(it[4]);
  f.displayClass = FirstChar(it[5]);
  f.picture = FixedText(it[6], 25);
  f.tag = NumberItem(it[7]);
  if (f.length < 0) RaiseError(err::kInvalidArgument);
  if (f.slot < 0) RaiseError(err::kSubscriptRange);
  if (f.length < TypeWidth(f.dataType)) {
    // Error 201 alone does not tell the cause, and no event is sent here, so the text carries it.
    st.refusal = "Field too short for its data type";
    RaiseError(err::kDefinitionError);
  }
  file.definedRecLen = Add16(file.definedRecLen, f.length);
  // The sum already includes this field: after lengths 10, 2 and 8 it is 20, so the third starts
  // at 20 + 1 - 8 = 13.
  f.position = Add16(file.definedRecLen, 1 - f.length);
  MaxDataTypes(run, st.report, f.dataType, f.slot);
}

void KeyLine(DataRun& run, ReaderState& st) {
  FileDef& file = run.model.fileDefs.at(st.slot);
  SplitLineItems(st.line, st.items);
  file.keyCount = Add16(file.keyCount, 1);
  run.model.keyDefs.Grow(file.keyCount, KeyDef{});
  // Keys are numbered by arrival, not by the number in the line. The entry is emptied because
  // segments append to it and an earlier read may have left a key there.
  run.model.keyDefs.at(st.slot, file.keyCount - 1) = KeyDef{};
}

void SegmentLine(DataRun& run, ReaderState& st) {
  Model& m = run.model;
  FileDef& file = m.fileDefs.at(st.slot);
  const std::string names = TextBetween(st.line, "(", ")");
  SplitLineItems(st.line, st.items);
  file.lastSegment = Add16(file.lastSegment, 1);
  m.keySegSpecs.Grow(file.lastSegment, std::string(kSpecLength, '\0'));

  // Names are counted from 1, so eleven entries hold ten. Only the first and last are looked up;
  // the segment spans all bytes between them.
  std::vector<std::string> nameItems(11);
  int16_t count = 0;
  SplitItems(names, "", "+", count, nameItems);
  if (count > 10) RaiseError(err::kSubscriptRange);
  const FieldDef& a = m.fieldDefs.at(st.slot, FieldIndex(run, st.report, nameItems[1], st.slot));
  const FieldDef& b =
      m.fieldDefs.at(st.slot, FieldIndex(run, st.report, nameItems[count], st.slot));
  const int start = a.position;
  // Reading at 13 and Account at 21 with 6 bytes give 21 + 6 - 1 - 13 + 1 = 14. Zero or less means
  // the last field lies before the first.
  const int length = b.position + b.length - 1 - start + 1;
  if (length <= 0) RaiseError(err::kInvalidArgument);

  const int16_t flags = BitStringItem(st.items[1]);
  const int16_t nullValue = NumberItem(st.items[2]);
  const int16_t extType =
      st.items[3].empty() ? KeyType(st.report, a.dataType) : NumberItem(st.items[3]);

  // A segment belongs to the latest key; with none, k is -1 and the lookup raises error 9.
  const int k = file.keyCount - 1;
  KeyDef& key = m.keyDefs.at(st.slot, k);
  key.length = Add16(key.length, length);
  if (k == file.keyNumber) file.keyLength = Add16(file.keyLength, length);

  // The blank padding has to go first, or the new bytes would land behind it.
  std::string pattern = TrimText(Trim::kTrailing, key.highPattern);
  pattern.append(static_cast<size_t>(length - 1), '\xFF');
  pattern.push_back('\x7F');
  key.highPattern = FixedText(pattern, 220);

  int width = length;
  if (a.dataType != 'C') {
    width = static_cast<int>(TrimText(Trim::kTrailing, a.picture).size());
    // With a blank picture a type other than C is given width 8.
    if (width == 0) width = 8;
  }
  key.typeList = FixedText(
      TrimText(Trim::kTrailing, key.typeList) + "/" + a.dataType + std::to_string(width), 20);

  std::string& spec = m.keySegSpecs.at(st.slot, file.lastSegment);
  // Clears what an earlier read left; bytes 6 to 9 and 12 to 15 stay zero.
  spec.assign(kSpecLength, '\0');
  PutInt16(spec, 0, static_cast<int16_t>(start));
  PutInt16(spec, 2, static_cast<int16_t>(length));
  PutInt16(spec, 4, flags);
  spec[10] = static_cast<char>(extType & 0xFF);
  spec[11] = static_cast<char>(nullValue & 0xFF);
}

}  // namespace

void ApplyStatement(DataRun& run, ReaderState& st) {
  const std::string& line = st.line;
  FileDef& file = run.model.fileDefs.at(st.slot);
  auto item1 = [&]() -> const std::string& {
    SplitLineItems(line, st.items);
    return st.items[1];
  };
  if (Has(line, "DEFINE SCREEN PROMPT")) {
    file.prompt = FixedText(item1(), 30);
  } else if (Has(line, "DEFINE PAGE SIZE")) {
    file.pageSize = NumberItem(item1());
  } else if (Has(line, "DEFINE FILE FLAGS")) {
    file.fileFlags = BitStringItem(item1());
  } else if (Has(line, "DEFINE ALLOCATION SIZE")) {
    file.allocPages = NumberItem(item1());
  } else if (Has(line, "DEFINE FILE PATH")) {
    file.pathParam = NumberItem(item1());
  } else if (Has(line, "DEFINE NUMBER OF FIELDS")) {
    const int16_t last = NumberItem(item1());
    file.lastField = file.definedLastField = last;
    // The table is shared by all slots, so a smaller definition must not lower the bound.
    if (last > run.model.maxFieldNo) {
      run.model.fieldDefs.Grow(last, FieldDef{});
      run.model.maxFieldNo = last;
    }
  } else if (Has(line, "DEFINE FIELD")) {
    FieldLine(run, st);
  } else if (Has(line, "DEFINE KEY(")) {
    KeyLine(run, st);
  } else if (Has(line, "DEFINE KEY SEGMENT(")) {
    SegmentLine(run, st);
  }
}

}  // namespace hv
