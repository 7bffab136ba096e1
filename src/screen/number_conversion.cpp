/*
 * Runs the number conversions and turns the problem they report into a message on screen. The
 * conversion finishes first and returns a NumberReport; ShowNumberReport then fills the message
 * arguments held in the run and calls ShowMessage. The two AppendNumToStr forms differ in whether
 * the picture is parsed by a formatter or comes prepared, and ConvertNumToStr wraps the first for
 * callers who want a new string.
 */
#include "screen/number_conversion.h"

#include "screen/message_dialog.h"

namespace hv {

void ShowNumberReport(ScreenRun& run, const NumberReport& report, std::string_view typeLetter,
                      std::string_view picture, std::string_view out) {
  // These arguments belong to the run and outlast the call, so each case sets the ones for its
  // message before ShowMessage.
  auto& args = run.msg.args;
  switch (report.problem) {
    case NumberProblem::kNone:
      return;
    case NumberProblem::kTooShort:
      // Emptied explicitly, since text from an earlier message could otherwise still be in it.
      args[0].clear();
      args[1] = "      *** Format Too Short ***";
      args[2].assign("  Format: ").append(picture);
      args[3].assign("    Type: ").append(typeLetter);
      // out may already hold text from before the conversion, so the number is taken from
      // report.start on: with "Total: 1234" and start 7 the argument is "  Number: 1234". start
      // must not exceed the length of out, or substr throws.
      args[4].assign("  Number: ").append(out.substr(report.start));
      ShowMessage(run, 126);
      return;
    case NumberProblem::kUnknownType:
      args[0].assign(typeLetter);
      // The routine name comes from the report, so one case serves both directions of conversion.
      args[1] = report.routine;
      ShowMessage(run, 108);
      return;
  }
}

void AppendNumToStr(ScreenRun& run, NumberFormatter& formatter, int16_t justify, int16_t blankZero,
                    std::string_view typeLetter, std::string_view picture, double doubleValue,
                    float singleValue, int16_t integerValue, int32_t longValue,
                    int64_t currencyValue, std::string& out) {
  const NumberReport report =
      AppendNumberText(formatter, justify, blankZero, typeLetter, picture, doubleValue, singleValue,
                       integerValue, longValue, currencyValue, out);
  // out is passed after the append, because the message for a number that is too long quotes the
  // formatted text from it.
  if (report.problem != NumberProblem::kNone)
    ShowNumberReport(run, report, typeLetter, picture, out);
}

void AppendNumToStr(ScreenRun& run, int16_t justify, int16_t blankZero, std::string_view typeLetter,
                    const PreparedPicture& picture, double doubleValue, float singleValue,
                    int16_t integerValue, int32_t longValue, int64_t currencyValue,
                    std::string& out) {
  const NumberReport report =
      AppendNumberText(justify, blankZero, typeLetter, picture, doubleValue, singleValue,
                       integerValue, longValue, currencyValue, out);
  // The message quotes the picture as text, so the prepared form hands over its text member.
  if (report.problem != NumberProblem::kNone)
    ShowNumberReport(run, report, typeLetter, picture.text, out);
}

std::string ConvertNumToStr(ScreenRun& run, int16_t justify, int16_t blankZero,
                            const std::string& typeLetter, const std::string& picture,
                            double doubleValue, float singleValue, int16_t integerValue,
                            int32_t longValue, int64_t currencyValue) {
  // The formatter lives for this one call; callers converting many numbers can keep one and use
  // AppendNumToStr instead.
  NumberFormatter formatter;
  std::string out;
  AppendNumToStr(run, formatter, justify, blankZero, typeLetter, picture, doubleValue, singleValue,
                 integerValue, longValue, currencyValue, out);
  return out;
}

bool ConvertStrToNum(ScreenRun& run, std::string_view text, std::string_view typeLetter,
                     double& doubleValue, float& singleValue, int16_t& integerValue,
                     int32_t& longValue, int64_t& currencyValue) {
  const NumberReport report = ReadNumberText(text, typeLetter, doubleValue, singleValue,
                                             integerValue, longValue, currencyValue);
  // Called without a check, as kNone returns at once. Reading has no picture or output text, and
  // the unknown-type message uses neither, so both are passed empty.
  ShowNumberReport(run, report, typeLetter, std::string_view(), std::string_view());
  return report.problem == NumberProblem::kNone;
}

}  // namespace hv
