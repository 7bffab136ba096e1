/*
 * Lists the demo files by base name and turns a name into its record maker by trying the five
 * makers by group, throwing when none knows it.
 */
#include "apps/hvtool/demo/demo_files.h"

#include <stdexcept>
#include <string>

namespace hv::tool {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kNames[] = {
    "PROPERTY"sv, "CUSTOMER"sv, "ACCOUNTS"sv, "ACNTRATE"sv, "METERS"sv,
    "INVOICE"sv,  "HVDETAIL"sv, "HVSUBDTL"sv, "HV2GL"sv,    "RATES"sv,
    "RATEDTL"sv,  "INVCHIST"sv, "INVCRATE"sv, "RATELBL"sv,  "RATECLS"sv,
};

}  // namespace

std::span<const std::string_view> DemoFileNames() { return kNames; }

std::unique_ptr<RecordMaker> MakeRecordMaker(std::string_view baseName, const DemoLayout& layout,
                                             const DemoScale& scale) {
  std::unique_ptr<RecordMaker> maker;
  for (auto make : {MakePremisesFileMaker, MakeAccountFileMaker, MakeInvoiceFileMaker,
                    MakeLedgerFileMaker, MakeRateFileMaker}) {
    // A group returns null for a name not its own; once one has answered, the rest are skipped so
    // that a later null cannot replace the maker.
    if (!maker) maker = make(baseName, layout, scale);
  }
  if (!maker) throw std::runtime_error(std::string(baseName) + " is not a demo data file");
  return maker;
}

}  // namespace hv::tool
