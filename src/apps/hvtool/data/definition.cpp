/*
 * Ties the tool to one dictionary definition and one data file, both held in slot kToolSlot of the
 * ToolRun that is passed around. ReadDefinition loads the passthru values, then has the dictionary
 * reader fill the model; CreateStructure joins the resulting file and segment specs into the bytes
 * that CreateFile hands to the engine. OpenFile sizes the slot's record buffer, and Call, StatFile
 * and CloseFile then work on the open file. Engine operations return a status number, while the
 * reading steps return a bool and leave their message in `error`.
 */
#include "apps/hvtool/data/definition.h"

#include <cerrno>
#include <filesystem>

#include "dictionary/dictionary_items.h"
#include "dictionary/dictionary_reader.h"
#include "dictionary/record_call.h"
#include "environment/immediate_end.h"
#include "environment/passthru.h"
#include "platform/ascii.h"
#include "platform/record_codes.h"

namespace hv::tool {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The slash stays on, so a file name can be appended directly: "suite/A.FYL" gives "suite/", and
  // a bare "A.FYL" gives "", which keeps the result relative to the current directory.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  // With the error_code overload a path that cannot be looked up gives false instead of an
  // exception.
  return std::filesystem::is_directory(path, ec);
}

bool ReadSuitePassthru(ToolRun& t, const std::string& dictionary, const std::string& passthru,
                       std::string& error) {
  std::string file = passthru;
  if (file.empty()) {
    file = DirectoryOf(dictionary) + kPassthruFileName;
    if (!t.files.Exists(file)) return true;
  } else if (!t.files.Exists(file)) {
    error = "passthru file " + file + " not found";
    return false;
  }
  try {
    ReadPassthru(t.run.env, file);
  } catch (const ImmediateEnd& end) {
    // The reader reports failure by throwing, with its message in lines; they are trimmed, blank
    // ones are dropped, and the rest are joined by single blanks into one line.
    error.clear();
    for (const auto& line : end.lines()) {
      std::string text = line;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      if (!text.empty()) error += (error.empty() ? "" : " ") + text;
    }
    return false;
  }
  return true;
}

bool ReadDefinition(ToolRun& t, const std::string& dictionary, const std::string& name,
                    std::string& error, const std::string& passthru) {
  if (!t.files.Exists(dictionary)) {
    error = "dictionary " + dictionary + " not found";
    return false;
  }
  if (IsDirectory(dictionary)) {
    error = "dictionary " + dictionary + " is a directory, not a dictionary file";
    return false;
  }
  t.report.dictionary = dictionary;
  // This has to come before ReadDictionary, because passthru length references in the definition
  // resolve from the values it loads.
  if (!ReadSuitePassthru(t, dictionary, passthru, error)) return false;
  t.run.model.fileDefs.at(kToolSlot).keyNumber = 0;
  if (ReadDictionary(t.run, t.report, kToolSlot, dictionary, name, ReadOptions{})) {
    t.TakeMessages();  // warnings about unknown letters are not failures here
    return true;
  }
  error.clear();
  for (const auto& m : t.TakeMessages()) error += (error.empty() ? "" : "; ") + m;
  if (error.empty()) error = "the definition of " + name + " cannot be read";
  // A passthru length reference with no passthru file read: say where the
  // value would have come from.
  if (t.run.env.pass.values.empty() && AsciiUpper(error).find("PT$(") != std::string::npos)
    error +=
        "; the line refers to a passthru parameter, and no passthru file was read (HVPASS "
        "beside the dictionary, or --passthru FILE)";
  return false;
}

std::string CreateStructure(ToolRun& t, int16_t recordLength) {
  const Model& m = t.run.model;
  // A copy, so replacing the length at offset 0 leaves the model's own spec as it was.
  std::string structure = m.fileSpecs.at(kToolSlot);
  if (recordLength > 0) PutInt16(structure, 0, recordLength);
  // lastSegment is an index and is included: a value of 2 appends three segment specs.
  for (int s = 0; s <= m.fileDefs.at(kToolSlot).lastSegment; ++s)
    structure += m.keySegSpecs.at(kToolSlot, s);
  return structure;
}

int16_t Call(ToolRun& t, int16_t op, uint16_t& dataLength, int16_t keyNumber) {
  std::string& key = t.run.model.keyBuffers.at(kToolSlot);
  if (key.size() != 255) key.assign(255, ' ');
  // The record call takes a signed 16-bit length, so larger requests are capped: 65535 goes in as
  // 32767.
  int16_t length = static_cast<int16_t>(dataLength > 32767 ? 32767 : dataLength);
  const int16_t status = RecordCall(t.run, op, kToolSlot, length, key, keyNumber);
  dataLength = static_cast<uint16_t>(length);
  return status;
}

int16_t CreateFile(ToolRun& t, const std::string& path, const std::string& structure,
                   bool mustBeNew) {
  t.run.model.recordBuffers.at(kToolSlot) = structure;
  // The path travels in the key buffer, closed by a NUL, and the structure in the record buffer.
  // This key is a local string, so the slot's own key buffer is not touched.
  std::string key = path + '\0';
  int16_t length = static_cast<int16_t>(structure.size());
  return RecordCall(t.run, op::kCreate, kToolSlot, length, key,
                    mustBeNew ? op::kCreateNew : int16_t{0});
}

int16_t OpenFile(ToolRun& t, const std::string& path, int16_t mode, size_t bufferLength) {
  std::string key = path + '\0';
  t.run.model.recordBuffers.at(kToolSlot).assign(bufferLength, ' ');
  int16_t length = 0;
  return RecordCall(t.run, op::kOpen, kToolSlot, length, key, mode);
}

int16_t StatFile(ToolRun& t, std::string& stat) {
  std::string& buffer = t.run.model.recordBuffers.at(kToolSlot);
  // The statistics arrive in the slot's record buffer, so the current record is set aside here and
  // put back whatever the status is.
  const std::string kept = buffer;
  // Room for a 16-byte header and 256 segment entries of 16 bytes, 4112 bytes in all.
  buffer.assign(16 + 16 * 256, '\0');
  uint16_t length = static_cast<uint16_t>(buffer.size());
  const int16_t status = Call(t, op::kStat, length, 0);
  stat = status == status::kOk ? buffer.substr(0, length) : std::string();
  buffer = kept;
  return status;
}

int16_t CloseFile(ToolRun& t) {
  uint16_t length = 0;
  return Call(t, op::kClose, length, 0);
}

// The empty test comes first because back() may not be called on an empty string.
bool UsablePath(const std::string& path, std::string& error) {
  // The record manager's file name ends at its first NUL byte, and the
  // blanks that pad it are not part of it: a name that ends with a blank
  // would be taken for another file.
  if (path.empty() || path.find('\0') != std::string::npos || path.back() == ' ') {
    error = "the data file's path \"" + path +
            "\" is empty or ends with a blank, which the record manager cannot take";
    return false;
  }
  return true;
}

std::string DataFileFault(FileSystem& files, const std::string& path) {
  const HostFileStatus host = StatusOfHostFile(path);
  if (host.exists) return host.directory ? "is a directory, not a data file" : std::string();
  if (host.error == ENOTDIR) {
    // Something on the way that is no directory: named for what it is.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      const std::string dir = path.substr(0, slash + 1);
      const std::string fault = files.DirectoryFault(dir);
      // The text of the return, made once.
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
      if (fault.starts_with("is not a directory")) return "not found: " + dir + " " + fault;
    }
  }
  if (host.error == ENAMETOOLONG) return "cannot be reached: its path is too long";
  if (host.error == EACCES) return "cannot be reached: permission denied";
  return "not found";
}

std::string StatusText(int16_t status) {
  std::string text = "status " + std::to_string(status);
  if (status == status::kPathTooLong) text += ": its path is too long";
  if (status == status::kPermissionDenied) text += ": permission denied";
  return text;
}

}  // namespace hv::tool
