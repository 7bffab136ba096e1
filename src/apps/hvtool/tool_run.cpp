/*
 * Builds the headless run from the inside out: services and engine first, then platform, env and
 * run, each from members declared before it, so the header's order of declaration matters.
 */
#include "apps/hvtool/tool_run.h"

#include "genuine/genuine_file.h"

namespace hv::tool {

namespace {

engine::EngineOptions ToolEngineOptions(int readThreads) {
  engine::EngineOptions options = genuine::WithGenuineFiles();
  options.readThreads = readThreads;
  return options;
}

}  // namespace

ToolRun::ToolRun(int readThreads)
    : engine(ToolEngineOptions(readThreads)),
      platform{presenter,          keys, clock, speaker, files, shell, engine, diagnostics,
               /*headless=*/true,
               /*monochrome=*/true},
      env(platform),
      run(env) {
  // Needs run to exist already, hence the constructor's body.
  CreateModel(run.model, kToolSlot);
}

}  // namespace hv::tool
