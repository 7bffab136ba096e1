#include "environment/passthru.h"

#include <cctype>

#include "environment/immediate_end.h"
#include "environment/text_ops.h"
#include "platform/errors.h"

namespace hv {
namespace {

std::string QuotedValue(const std::string& line) { return TextBetween(line, "\"", "\""); }

int16_t ReadList(RunEnv& run, const std::string& fileName) {
  Channels& ch = run.channels;
  const int rc = ch.Open(channel::kPassthru, fileName, ChannelMode::kInput);
  if (rc != 0) RaiseError(rc);
  std::string line;
  if (!ch.ReadLine(channel::kPassthru, line)) RaiseError(err::kInputPastEnd);
  const std::string range = QuotedValue(line);
  const auto comma = range.find(',');
  const int16_t last = PassthruRangeNumber(range.substr(0, comma));
  const int16_t first =
      comma == std::string::npos ? 0 : PassthruRangeNumber(range.substr(comma + 1));

  PassParams& pass = run.pass;
  pass.first = first;
  pass.last = last;
  pass.values.clear();
  const int size = last - (first - 20) + 1;
  if (size > 0) pass.values.assign(static_cast<size_t>(size), std::string());

  int i = first - 1;
  while (i != last && ch.ReadLine(channel::kPassthru, line)) {
    ++i;
    pass.At(i) = QuotedValue(line);
  }
  ch.Close(channel::kPassthru);

  const std::string& options = pass.ProgramOptions();
  const unsigned char c = options.empty() ? ' ' : static_cast<unsigned char>(options[0]);
  pass.optionLevel = static_cast<int16_t>(std::isdigit(c) ? c - '0' : 0);
  return last;
}

}  // namespace

int16_t PassthruRangeNumber(const std::string& text) {
  std::string packed;
  for (char c : text)
    if (c != ' ' && c != '\t') packed.push_back(c);
  const double value = LeadingNumber(packed);
  // 32767.4 passes and rounds to 32767; 32767.5 is refused. Written as a negated range test, it
  // refuses a NaN as well.
  if (!(value > -32768.5 && value < 32767.5)) RaiseError(err::kOverflow);
  return static_cast<int16_t>(RoundHalfEven(value));
}

int16_t ReadPassthru(RunEnv& run, const std::string& fileName) {
  try {
    return ReadList(run, fileName);
  } catch (const FatalError& e) {
    run.channels.Close(channel::kPassthru);
    EndImmediately(run,
                   {"Passthru file unusable: " + fileName, "  Error#:" + NumberText(e.number())},
                   exit_status::kUnusableFile);
  }
}

}  // namespace hv
