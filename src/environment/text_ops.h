// Small text operations that every reader of structured text shares:
// splitting delimited items, the text between two delimiters, trimming and
// padding. Texts are byte strings (code page 437).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hv {

// Splits text into items 1.. of `items` (item 0 is never touched; items
// beyond the list's size are not stored). With a start separator, the split
// begins after its first occurrence (or at the start when it does not
// occur). Every item is stripped of blanks at both ends; items the text does
// not reach are emptied. count receives the number of items found.
void SplitItems(const std::string& text, const std::string& startSeparator,
                const std::string& separator, int16_t& count, std::vector<std::string>& items);

// The text between the first opening delimiter and the next closing one;
// empty when the opening delimiter does not occur. A closing delimiter
// missing after the opening one is a run-time failure (error 5).
std::string TextBetween(const std::string& text, const std::string& open, const std::string& close);

// Which blanks TrimText takes off; the numbers are the modes the system's
// callers pass.
enum class Trim : int16_t {
  kTrailing = 0,
  kLeading = 1,
  kBoth = 2,
};

// The text without its trailing, leading or both blanks; a mode that is none
// of these gives "".
std::string TrimText(Trim mode, const std::string& text);

// How PadText fills a text to its width; the numbers are the modes the
// system's callers pass.
enum class Pad : int16_t {
  kZerosAfter = 0,
  kZerosBefore = 1,
  kBlanksAfter = 2,
  kBlanksBefore = 3,
};

// Trims the text on both sides; when it is at least width long, returns its
// first width characters (the argument keeps the trimmed text). Otherwise
// fills it to width as the mode says, changing the argument too; a mode that
// is none of these leaves it trimmed and unfilled.
std::string PadText(Pad mode, std::string& text, int16_t width);

// Decimal text of a number with a leading blank when it is not negative,
// as numbers are printed into messages (" 15", "-1").
std::string NumberText(long long value);

// Rounds half to even, as the system rounds numbers read from text.
long long RoundHalfEven(double value);

// Reads the number at the start of a text: leading blanks skipped, an
// optional sign, digits with at most one decimal point, an optional
// exponent; stops at the first character that cannot continue it. A text
// that does not start with a number gives 0.
double LeadingNumber(const std::string& text);

}  // namespace hv
