// Reads the item syntax of the printer driver file and COLORS.DAT.
//
// A file is a sequence of items separated by commas or line ends; blanks
// before an item are skipped. A text item runs to the next comma or line end,
// or is enclosed in double quotes (what follows the closing quote up to the
// separator is dropped). A number item is a decimal integer with an optional
// sign; it also ends at a blank, so numbers on one line may be separated by
// blanks. A byte sequence is a count n followed by n numbers 0 to 255. A
// character 26 (the old end-of-file mark) ends the file.
//
// Every failure is raised as a FatalError: 62 reading past the end, 13 a
// number item that is not a decimal integer, 6 a number beyond 16 bits, 5 a
// byte code outside 0 to 255 or a negative count.
#pragma once

#include <cstdint>
#include <string>

#include "platform/channels.h"

namespace hv {

class ItemReader {
 public:
  // Reads lines from a channel that is open for input.
  ItemReader(Channels& channels, int channel) : channels_(channels), channel_(channel) {}

  std::string ReadText();
  int16_t ReadNumber();
  std::string ReadBytes();
  // Whether another item follows (line ends and blanks are skipped to see).
  bool HasMore();

 private:
  // Moves to the start of the next item: skips blanks, and line ends when
  // `acrossLines`; false at the end of the file.
  bool SkipToItem(bool acrossLines);
  // After an item: skips blanks and consumes one comma if there is one.
  void EndItem();

  Channels& channels_;
  int channel_;
  std::string line_;
  size_t pos_ = 0;
  bool haveLine_ = false;
  bool atEnd_ = false;
};

}  // namespace hv
