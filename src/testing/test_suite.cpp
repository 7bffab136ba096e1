/*
 * Sets up a suite directory on disk for a test and fills it with data files. The constructor
 * writes the samples, the dictionary and the message file; MakeDataFile then reads that dictionary
 * back, creates the data file, opens it and inserts the records through an engine of its own. The
 * field helpers give the bytes from which a test puts a record together. Failed steps end in a
 * std::runtime_error, mostly by way of Check.
 */
#include "testing/test_suite.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dictionary/create_file.h"
#include "dictionary/data_file.h"
#include "dictionary/data_run.h"
#include "dictionary/dictionary_reader.h"
#include "dictionary/record_call.h"
#include "engine/record_engine.h"
#include "platform/record_codes.h"
#include "screen/message_source.h"
#include "testing/dictionary_events.h"

namespace hv::testing {

namespace {

// Copies the value's memory as it is, so T must be trivially copyable. Int16(258) gives the bytes
// 02 01.
template <typename T>
std::string Bytes(T value) {
  std::string out(sizeof value, '\0');
  std::memcpy(out.data(), &value, sizeof value);  // the build machine is little-endian
  return out;
}

std::string ReadSample(const std::string& name) {
  std::ifstream in(std::string(HV_SOURCE_DIR) + "/samples/demo/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("sample file missing: " + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// The messages an export can show, each naming its arguments.
const char* const kMessages =
    "@@ 106\nNo Records\nFile: EW$(0)\nNumber: EW$(1)\n"
    "@@ 107\nField Not Found\nFile: EW$(0)\nField: EW$(1)\n"
    "@@ 108\nUnknown Data Type\nType: EW$(0)\nIn: EW$(1)\n"
    "@@ 109\nFile Open Error\nFile: EW$(0)\nOperation: EW$(1)\nStatus: EW$(2)\nIn: EW$(3)\n"
    "@@ 110\nEmpty Range\nFile: EW$(0)\n"
    "@@ 111\nDefinition Not Found\nFile: EW$(0)\n"
    "@@ 112\nField Out Of Order\nLine: EW$(0)\n"
    "@@ 113\nToo Many Fields\nLine: EW$(0)\n"
    "@@ 121\nRecord Manager Error\nKey: EW$(0)\nFile: EW$(1)\nOperation: EW$(2)\n"
    "Status: EW$(3)\n"
    "@@ 126\nEW$(0)\nEW$(1)\nEW$(2)\nEW$(3)\nEW$(4)\nEW$(5)\n";

}  // namespace

std::string Chars(const std::string& text, size_t length) {
  std::string out = text;
  out.resize(length, ' ');
  return out;
}
std::string Int16(int16_t value) { return Bytes(value); }
std::string Int32(int32_t value) { return Bytes(value); }
// The amount is scaled by 10000: 1.25 is passed as 12500.
std::string Currency(int64_t tenThousandths) { return Bytes(tenThousandths); }
std::string Single(float value) { return Bytes(value); }
std::string Double(double value) { return Bytes(value); }

TestSuite::TestSuite(const std::string& dictionary) {
  for (const char* name : {"HVPASS", "PCODE", "COLORS.DAT"}) dir_.Write(name, ReadSample(name));
  // MakeDataFile reads the dictionary under this same name.
  dir_.Write("HV6CRET.FYL", dictionary);
  std::vector<MessageText> messages;
  std::string bytes, error;
  Check(ParseMessageSource(kMessages, messages, error) && BuildMessageFile(messages, bytes, error),
        "message file: " + error);
  dir_.Write("HVHELP.DAT", bytes);
  // An empty file is enough to have DATA/ in place before a data file is created there.
  dir_.Write("DATA/.keep", "");
}

// The directory ends in "/", so the relative path is simply appended. True for a directory as well
// as a file.
bool TestSuite::Exists(const std::string& relative) const {
  return std::filesystem::exists(dir_.path() + relative);
}

void TestSuite::MakeDataFile(const std::string& name, const std::vector<std::string>& records) {
  // Each call has its own engine and run, so nothing but the files on disk passes from one call to
  // the next. The objects refer to those declared above them, so keep this order.
  engine::RecordEngine engine;
  TestPlatform tp(&engine);
  tp.platform.headless = true;
  RunEnv env(tp.platform);
  DataRun run(env);
  DictionaryEvents events;  // failures are checked by their status
  CreateModel(run.model, 1);
  run.env.pass.first = 0;
  run.env.pass.last = 10;
  // All the values are the same directory, so it makes no difference which one a definition picks.
  run.env.pass.values.assign(31, dataDir());

  run.model.fileDefs.at(1).keyNumber = 0;
  Check(ReadDictionary(run, events, 1, dir_.path() + "HV6CRET.FYL", name, ReadOptions{}),
        "no usable definition of " + name);
  const std::string directory = dataDir();
  // kFileNotOpen passes here because the file is opened as a separate step just below, and that
  // one must give kOk.
  int16_t status = CreateDataFile(run, events, 1, directory, CreateOptions{});
  Check(status == status::kOk || status == status::kFileNotOpen,
        "create of " + name + " gave " + std::to_string(status));
  status = OpenDataFile(run, events, 1, directory, OpenOptions{});
  Check(status == status::kOk, "open of " + name + " gave " + std::to_string(status));
  for (const std::string& record : records) {
    run.model.recordBuffers.at(1) = record;
    // The length is an int16_t, so a record can have at most 32767 bytes. It is set afresh for
    // each insert.
    int16_t length = static_cast<int16_t>(record.size());
    status = RecordCall(run, op::kInsert, 1, length, run.model.keyBuffers.at(1), 0);
    Check(status == status::kOk, "insert into " + name + " gave " + std::to_string(status));
  }
  CloseDataFile(run, 1);
}

}  // namespace hv::testing
