// hvtool's way to a data file's definition and to the data file itself:
// the program's own dictionary reader into the tool's slot, and the record
// engine reached through the slot's record call.
#pragma once

#include <cstdint>
#include <string>

#include "apps/hvtool/tool_run.h"

namespace hv::tool {

// Reads the suite's passthru file into the run, so that a definition's
// passthru length references resolve as they do in the export: `passthru`
// when given (it must be there), else HVPASS in the dictionary's directory
// when it is there (none is fine). On failure `error` says why.
bool ReadSuitePassthru(ToolRun& t, const std::string& dictionary, const std::string& passthru,
                       std::string& error);

// Reads definition `name` of the dictionary into the tool's slot (key 0),
// after the passthru file (see ReadSuitePassthru). On failure `error` says
// why.
bool ReadDefinition(ToolRun& t, const std::string& dictionary, const std::string& name,
                    std::string& error, const std::string& passthru = "");

// Whether path names a directory.
bool IsDirectory(const std::string& path);

// The directory part of a path with its closing "/" ("" for a bare name).
std::string DirectoryOf(const std::string& path);

// The create structure of the slot, with the record length replaced when
// recordLength is above 0.
std::string CreateStructure(ToolRun& t, int16_t recordLength);

// Creates a data file that must not exist yet (mustBeNew false: one that
// is there, such as a temporary file made for it, is replaced); 0 or the
// engine's status.
int16_t CreateFile(ToolRun& t, const std::string& path, const std::string& structure,
                   bool mustBeNew = true);

// Opens path on the tool's slot (mode 0, or -2 read-only) with a data
// buffer of bufferLength bytes; 0 or the status.
int16_t OpenFile(ToolRun& t, const std::string& path, int16_t mode, size_t bufferLength);

// The file's statistics (create layout) of the open slot; 0 or the status.
int16_t StatFile(ToolRun& t, std::string& stat);

int16_t CloseFile(ToolRun& t);

// A record manager operation on the open slot with the record buffer as it
// is (dataLength in and out) and a key buffer of 255 bytes.
int16_t Call(ToolRun& t, int16_t op, uint16_t& dataLength, int16_t keyNumber);

// A file name the engine can take: not empty, no NUL in it, not ending
// with a blank (blanks inside it are taken).
bool UsablePath(const std::string& path, std::string& error);

// Why a data file cannot be had before it is opened, said after its path:
// "not found", "is a directory, not a data file", "not found: DATA/ is not
// a directory (a regular file)", "cannot be reached: its path is too long",
// "cannot be reached: permission denied"; empty when it is there.
std::string DataFileFault(FileSystem& files, const std::string& path);

// "status 2", and where the number alone would not say it, the reason:
// "status 94: permission denied", "status 11: its path is too long".
std::string StatusText(int16_t status);

}  // namespace hv::tool
