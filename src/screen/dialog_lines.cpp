/*
 * Turns a message from the message file into the dialog's list of display lines. LoadMessage hands
 * each raw line to PrepareLine, which applies option lines at once and takes text lines through
 * placeholders, markup and width, in that order. An option can change the message number and ask
 * for a chain; the loop then appends that message's lines to the same list. The list is filled
 * from index 1, and d.count is the last line used.
 */
#include "screen/dialog_lines.h"

#include <algorithm>
#include <set>
#include <vector>

#include "environment/text_ops.h"
#include "screen/dialog_options.h"
#include "screen/markup.h"
#include "screen/message_file.h"

namespace hv {

void FillPlaceholders(MessageArgs& args, std::string& line) {
  size_t from = 0;
  for (size_t p; (p = line.find("EW$", from)) != std::string::npos;) {
    const size_t q = line.find(')', p);
    if (q == std::string::npos) return;
    const size_t length = q - p + 1;
    const size_t open = line.find('(', p);
    // Without a "(" before the ")", as in "EW$)", the index is -1 and blanks cover the
    // placeholder.
    const int32_t n = open < q ? OptionNumber(line.substr(open + 1, q - open - 1)) : -1;
    std::string blanks;
    const std::string* arg = &blanks;
    if (n >= 0 && n < static_cast<int32_t>(args.size())) {
      std::string& a = args[static_cast<size_t>(n)];
      if (a.size() < length) {
        a = TrimText(Trim::kBoth, a);
        a.resize(length, ' ');
      }
      arg = &a;
    } else {
      blanks.assign(length, ' ');
    }
    // "EW$(0)" with a ten-character argument grows from 6 to 11 characters; "EW$(0)xyz" with eight
    // stays at 9 and keeps its "z".
    if (line.size() < arg->size()) line.resize(arg->size() + 1, ' ');
    const size_t fits = std::min(arg->size(), line.size() - p);
    line.replace(p, fits, *arg, 0, fits);
    // Go on after the argument, so that text in it is never taken for a
    // placeholder of its own.
    from = p + arg->size();
  }
}

void PrepareLine(ScreenRun& run, DialogState& d, std::string line, int16_t& messageNumber) {
  if (line.find("<<") != std::string::npos) {
    if (!d.chain) ApplyDialogOptions(run, d, line, messageNumber);
    return;
  }
  // With 23 entries the last usable index is 22, and further text lines are dropped.
  if (d.count + 1 > static_cast<int>(d.lines.size()) - 1) return;
  ++d.count;
  FillPlaceholders(run.msg.args, line);
  if (const auto at = line.find("<<"); at != std::string::npos) {
    ApplyDialogOptions(run, d, line, messageNumber);
    line.resize(at);
  }
  TranslateMarkup(line);
  line.resize(PrefixForColumns(line, d.width));
  // Options carried by an argument may have shrunk the list.
  if (static_cast<size_t>(d.count) < d.lines.size()) d.lines[static_cast<size_t>(d.count)] = line;
}

void LoadMessage(ScreenRun& run, DialogState& d, int16_t& messageNumber) {
  const std::string dir = run.env.pass.TextOrEmpty(PassParams::kMessageDirectory);
  MessageFile file;
  int first = 0, next = 0;
  if (!file.Open(run.env.os.files, dir + TrimText(Trim::kBoth, run.msg.helpFileName)) ||
      !file.Find(messageNumber, first, next)) {
    d.lines[1] = kMessageNotAvailable;
    d.count = 1;
    return;
  }
  std::set<int16_t> read;
  std::vector<std::string> raw;
  for (;;) {
    read.insert(messageNumber);
    d.chain = false;
    raw.clear();
    file.ReadLines(first, next, raw);
    for (const std::string& line : raw) PrepareLine(run, d, line, messageNumber);
    // A message that chains to itself is already in read and stops here. messageNumber keeps the
    // number chained to, even if it was not found.
    if (!d.chain || read.count(messageNumber) != 0 || !file.Find(messageNumber, first, next)) {
      break;
    }
  }
  file.Close();
  if (d.forcedLines != 0) d.count = d.forcedLines;
}

}  // namespace hv
