// The sample suite's files, built into hvtool so that `hvtool demo` works
// from any directory: the passthru file, printer driver, colour file and
// dictionary of samples/demo, and the message texts the message file is
// compiled from. The bytes are those of the files as committed.
#pragma once

#include <span>
#include <string_view>

namespace hv::tool {

struct BundledFile {
  std::string_view name;  // the file's name in samples/demo
  std::string_view bytes;
};

// Every bundled file, in the order the build listed them.
std::span<const BundledFile> BundledDemoFiles();

// The bytes of the bundled file `name`; found is false when there is none.
inline std::string_view BundledDemoFile(std::string_view name, bool& found) {
  for (const BundledFile& f : BundledDemoFiles()) {
    if (f.name == name) {
      found = true;
      return f.bytes;
    }
  }
  found = false;
  return {};
}

}  // namespace hv::tool
