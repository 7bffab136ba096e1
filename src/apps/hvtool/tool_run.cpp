#include "apps/hvtool/tool_run.h"

#include "genuine/genuine_file.h"

namespace hv::tool {

ToolRun::ToolRun()
    : engine(genuine::WithGenuineFiles()),
      platform{presenter,          keys, clock, speaker, files, shell, engine, diagnostics,
               /*headless=*/true,
               /*monochrome=*/true},
      env(platform),
      run(env) {
  CreateModel(run.model, kToolSlot);
}

}  // namespace hv::tool
