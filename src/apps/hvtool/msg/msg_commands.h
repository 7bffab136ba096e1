// hvtool msg build and msg dump: the message file from its text source and
// back (the formats are in screen/message_source.h).
#pragma once

#include <ostream>
#include <string>

namespace hv::tool {

// Builds the message file OUT from the text source SOURCE. 0 done, 1 failed
// (nothing written); faults name the source line.
int RunMsgBuild(const std::string& source, const std::string& outFile, std::ostream& out,
                std::ostream& err);

// Writes the text source of a message file to `out`. 0 done, 1 failed.
int RunMsgDump(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace hv::tool
