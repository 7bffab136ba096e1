/*
 * Turns the failures the dictionary code reports into lines of text and keeps them in order until
 * Take hands them over. Nothing is printed here. The kept lines also steer what follows:
 * DefinitionFailed stays silent when a finding already waits in them, so the moment at which a
 * caller takes the lines matters.
 */
#include "apps/hvtool/tool_report.h"

#include "apps/hvtool/data/definition.h"
#include "environment/text_ops.h"
#include "platform/errors.h"
#include "platform/record_codes.h"

namespace hv::tool {
namespace {

std::string Trimmed(const std::string& text) { return TrimText(Trim::kTrailing, text); }

}  // namespace

// The swap leaves lines_ empty, so each line is handed out once. A Take between a finding and its
// DefinitionFailed would make the closing error appear as a line of its own.
std::vector<std::string> ToolReport::Take() {
  std::vector<std::string> taken;
  taken.swap(lines_);
  return taken;
}

void ToolReport::DefinitionMissing(const std::string& fileName) {
  lines_.push_back("no definition of " + fileName + " in the dictionary" +
                   (dictionary.empty() ? "" : " " + dictionary));
}

void ToolReport::FieldMissing(const std::string& fileName, const std::string& fieldName) {
  lines_.push_back("a key segment names the field \"" + Trimmed(fieldName) + "\", which " +
                   Trimmed(fileName) + " does not define");
}

void ToolReport::FieldOutOfOrder(int line, bool beyondLast) {
  // The literal has no blank before NumberText and relies on it to bring one, unlike the
  // std::to_string in DefinitionFailed.
  lines_.push_back("dictionary line" + NumberText(line) +
                   (beyondLast ? ": more fields than DEFINE NUMBER OF FIELDS allows"
                               : ": the field number is not the next one"));
}

void ToolReport::UnlistedType(char letter, const std::string& operation) {
  lines_.push_back("unknown data type letter \"" + std::string(1, letter) + "\" (" + operation +
                   ")");
}

void ToolReport::DefinitionFailed(const DefinitionFault& fault) {
  // The reader closes its own findings with error 201: the finding has said
  // it already.
  if (fault.errorNumber == err::kDefinitionError && fault.refusal.empty() && !lines_.empty())
    return;
  std::string text = "dictionary line " + std::to_string(fault.lineCount) + ": \"" + fault.line +
                     "\" (Error#: " + std::to_string(fault.errorNumber) + ")";
  if (!fault.refusal.empty()) text = fault.refusal + " at " + text;
  lines_.push_back(text);
}

void ToolReport::OpenFailed(const std::string& fileName, int16_t status,
                            const std::string& directory) {
  // The reason where the number alone would not say it ("status 94:
  // permission denied"), as the message file's status line said it.
  lines_.push_back("the data file " + directory + Trimmed(fileName) + " could not be opened (" +
                   StatusText(status) + ")");
}

void ToolReport::StatFailed(const std::string&, const std::string& fileName, int16_t status) {
  lines_.push_back("record manager operation" + NumberText(op::kStat) + " on " + Trimmed(fileName) +
                   " failed (status" + NumberText(status) + ")");
}

void ToolReport::CreateFailed(const std::string& fileName, int16_t status) {
  lines_.push_back("the data file " + Trimmed(fileName) + " could not be created (status" +
                   NumberText(status) + ")");
}

}  // namespace hv::tool
