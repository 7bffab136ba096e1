// The record makers of the fifteen demo data files: record `index` of a file
// made straight into a cleared record buffer from the index, the
// suite's scale and the facts shared between files (demo_facts.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "apps/hvtool/demo/demo_facts.h"
#include "apps/hvtool/demo/demo_record.h"

namespace hv::tool {

class RecordMaker {
 public:
  virtual ~RecordMaker() = default;
  // Puts the fields of record `index` (0 to records - 1) into `record`,
  // which holds the layout's empty record (DemoLayout::Clear).
  virtual void Make(int64_t index, char* record) = 0;
};

// The base names of the demo data files, in the order they are written.
std::span<const std::string_view> DemoFileNames();

// The maker of data file `baseName`, with its fields found in `layout`.
// Throws std::runtime_error when the name is not a demo file or the layout
// lacks a field the maker fills.
std::unique_ptr<RecordMaker> MakeRecordMaker(std::string_view baseName, const DemoLayout& layout,
                                             const DemoScale& scale);

// The makers by group of files; each gives null for a name not its own.
std::unique_ptr<RecordMaker> MakePremisesFileMaker(std::string_view baseName,
                                                   const DemoLayout& layout,
                                                   const DemoScale& scale);
std::unique_ptr<RecordMaker> MakeAccountFileMaker(std::string_view baseName,
                                                  const DemoLayout& layout, const DemoScale& scale);
std::unique_ptr<RecordMaker> MakeInvoiceFileMaker(std::string_view baseName,
                                                  const DemoLayout& layout, const DemoScale& scale);
std::unique_ptr<RecordMaker> MakeLedgerFileMaker(std::string_view baseName,
                                                 const DemoLayout& layout, const DemoScale& scale);
std::unique_ptr<RecordMaker> MakeRateFileMaker(std::string_view baseName, const DemoLayout& layout,
                                               const DemoScale& scale);

}  // namespace hv::tool
