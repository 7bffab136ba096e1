/*
 * Turns the events of a dictionary read, open, stat or create into dialogs and progress text. The
 * dialog methods fill run_.msg.args by position and then call ShowMessage, so the order of the
 * arguments is part of each message's contract. Where a record-manager status comes in, it is also
 * stored as a number in run_.msg.lastStatus before the dialog; the other methods leave that field
 * alone. ReplaceExisting is the one that hands an answer back to the caller.
 */
#include "apps/hvexport/dictionary_messages.h"

#include "environment/codes.h"
#include "environment/text_ops.h"
#include "platform/ascii.h"
#include "platform/record_codes.h"
#include "screen/message_dialog.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"
#include "screen/screen_header.h"

namespace hv {

void DictionaryMessages::ReadBegins(const std::string& fileName, const ReadOptions& options) {
  if (options.drawHeader) DrawScreenHeader(run_.env);
  if (options.showProgress) {
    // Clears from column 1 first, so that the tail of a longer earlier text does not stay behind
    // the new one.
    ClearToLineEnd(run_.env.grid, 24, 1);
    PrintMarked(run_.env, 24, 1, "Reading file dictionary: " + fileName + std::string(10, ' '));
  }
}

void DictionaryMessages::DefinitionMissing(const std::string& fileName) {
  run_.msg.args[0] = fileName;
  // The filter is searched as a substring, so "NO-111" may stand among other entries. Only the
  // dialog is held back; the argument is set either way.
  if (run_.env.values.messageFilter.find("NO-111") == std::string::npos) ShowMessage(run_, 111);
}

void DictionaryMessages::FieldMissing(const std::string& fileName, const std::string& fieldName) {
  run_.msg.args[0] = fileName;
  run_.msg.args[1] = fieldName;
  ShowMessage(run_, 107);
}

void DictionaryMessages::FieldOutOfOrder(int line, bool beyondLast) {
  run_.msg.args[0] = NumberText(line);
  ShowMessage(run_, beyondLast ? 113 : 112);
}

void DictionaryMessages::UnlistedType(char letter, const std::string& operation) {
  run_.msg.args[0] = std::string(1, letter);
  run_.msg.args[1] = operation;
  ShowMessage(run_, 108);
}

// The refusal, line and numbers come from the fault, but the fourth argument is the run's own
// errorContext. NumberText supplies a leading blank, so line count 4 reads "Line Count:  4" with
// two blanks and error 201 reads "Error#: 201" with one.
void DictionaryMessages::DefinitionFailed(const DefinitionFault& fault) {
  run_.msg.args[0] = fault.refusal;
  run_.msg.args[1] = "Line Count: " + NumberText(fault.lineCount);
  run_.msg.args[2] = fault.line;
  run_.msg.args[3] = run_.env.values.errorContext;
  run_.msg.args[4] = "Error#:" + NumberText(fault.errorNumber);
  ShowMessage(run_, 126);
}

void DictionaryMessages::OpenBegins(const std::string& directory, const std::string& fileName) {
  PrintMarked(run_.env, 24, 1, markup::kClearLine + "Opening file: " + directory + fileName);
}

void DictionaryMessages::OpenFailed(const std::string& fileName, int16_t status,
                                    const std::string& directory) {
  run_.msg.args[0] = fileName;
  run_.msg.args[1] = NumberText(op::kOpen);
  run_.msg.args[2] = NumberText(status);
  run_.msg.args[3] = directory;
  run_.msg.lastStatus = status;
  ShowMessage(run_, 109);
}

void DictionaryMessages::StatFailed(const std::string& queryWord, const std::string& fileName,
                                    int16_t status) {
  // The query word takes the first place, which puts operation and status one position later than
  // in OpenFailed.
  run_.msg.args[0] = queryWord;
  run_.msg.args[1] = fileName;
  run_.msg.args[2] = NumberText(op::kStat);
  run_.msg.args[3] = NumberText(status);
  run_.msg.lastStatus = status;
  ShowMessage(run_, 121);
}

bool DictionaryMessages::ReplaceExisting(const std::string& directory, const std::string& fileName,
                                         int16_t status) {
  run_.msg.args[0] = directory;
  run_.msg.args[1] = fileName;
  run_.msg.lastStatus = status;
  int16_t number = 123;
  std::string reply;
  ShowMessage(run_, number, reply, 1, "N");
  // Upper-casing lets "c" count as "C". Every other reply, an empty one included, returns false
  // and so refuses the replacement.
  return AsciiUpper(reply) == "C";
}

void DictionaryMessages::CreateBegins(const std::string& fileName) {
  // The name is printed with its padding, so "METERS.DAT   " leaves three blanks before the comma.
  PrintMarked(run_.env, 24, 1,
              markup::kClearWorkArea + "Creating " + fileName + ", one moment please....");
}

void DictionaryMessages::CreateFailed(const std::string& fileName, int16_t status) {
  run_.msg.args[0] = fileName;
  run_.msg.args[1] = NumberText(op::kCreate);
  run_.msg.args[2] = NumberText(status);
  run_.msg.lastStatus = status;
  ShowMessage(run_, 102);
}

void DictionaryMessages::CreateEnded(const std::string& directory, const std::string& fileName) {
  run_.msg.args[0] = directory;
  run_.msg.args[1] = fileName;
  ShowMessage(run_, 125);
}

}  // namespace hv
