// hvtool demo DIR [--records N] [--seed S] [--only NAME]... [--jobs J]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/hvtool/commands.h"
#include "apps/hvtool/demo/demo_files.h"
#include "apps/hvtool/demo/demo_suite.h"
#include "apps/hvtool/progress_bar.h"
#include "apps/hvtool/stopping.h"
#include "platform/executor.h"

namespace hv::tool {

namespace {

// The line that ends a demo that made every file.
std::string SuiteMadeLine(const std::string& dir, int64_t files, int64_t records, double seconds) {
  char rate[160];
  // A run too short for the clock to measure shows a rate of 0 instead of dividing by zero.
  std::snprintf(rate, sizeof rate, "%lld records in %.2f s (%.0f records a second)",
                static_cast<long long>(records), seconds,
                seconds > 0 ? static_cast<double>(records) / seconds : 0.0);
  return "demo suite in " + dir + ": " + std::to_string(files) + " data files, " + rate;
}

// Makes the suite with a bar over every record of the files to make, and
// names each file made; the exit status.
int RunDemo(DemoSuiteOptions& options) {
  int64_t files = 0;
  // An empty --only list means every file. The total is what the bar counts towards: two names at
  // 1000 records each make 2000.
  const int64_t wantedFiles = options.only.empty() ? static_cast<int64_t>(DemoFileNames().size())
                                                   : static_cast<int64_t>(options.only.size());
  const int64_t total = wantedFiles * options.scale.records;
  ProgressBar bar(StderrIsTerminal(), "making the demo suite");
  int64_t made = 0;
  // This callback refers to locals of this function, while options belongs to the caller; that is
  // why it is reset once the suite has been written.
  options.onRecords = [&](int64_t n) {
    made += n;
    bar.Show(made, total);
  };
  std::vector<std::string> complete;
  // The bar is cleared first so that the file's line does not run into it. The paths are kept for
  // the message printed if a signal stops the run.
  auto onFile = [&](const DemoFileDone& done) {
    ++files;
    complete.push_back(done.path);
    bar.Clear();
    std::cout << done.path << ": " << done.records << " records\n" << std::flush;
  };
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  bool ok = false;
  // An exception ends up as error text with ok still false, so it is reported in the same way as
  // an ordinary failure.
  try {
    ok = WriteDemoSuite(options, onFile, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  bar.Clear();
  options.onRecords = nullptr;
  // The signal is looked at before the general error, so a stopped run names the files already
  // complete. It counts only when the suite failed: a signal that comes too late to stop the work
  // still ends in success.
  if (const int signal = StopSignal(); !ok && signal != 0) {
    std::cerr << StoppedLine("demo", signal, complete, {"the other data files"}) << "\n";
    return StoppedExitStatus(signal);
  }
  if (!ok) {
    std::cerr << "hvtool: demo: " << error << "\n";
    return 1;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cout << SuiteMadeLine(options.dir, files, files * options.scale.records, took.count())
            << "\n";
  return 0;
}

}  // namespace

void AddDemoCommand(CLI::App& app, int& exitCode) {
  // The callback runs when the command line is parsed, after this function has returned, so it
  // shares ownership of the options. exitCode is held by reference and must outlive the parse.
  auto options = std::make_shared<DemoSuiteOptions>();
  // Defaults have to be set before their options are added, because capture_default_str records
  // the value held at that moment for the help text.
  options->scale.records = 1000;
  CLI::App* demo = app.add_subcommand(
      "demo", "Write a sample suite: its files and fifteen data files of synthetic records");
  demo->add_option("DIR", options->dir, "The suite's directory (made when missing)")->required();
  demo->add_option("--records", options->scale.records, "Records in every data file")
      ->check(CLI::Range(int64_t{1}, kMaxDemoRecords))
      ->capture_default_str();
  demo->add_option("--seed", options->scale.seed, "Seed of the synthetic data")
      ->capture_default_str();
  // The default follows the machine but stays within 1 to 8: 32 threads give 8. An explicit --jobs
  // may go up to 64.
  options->jobs = std::clamp<size_t>(platform::HardwareThreads(), 1, 8);
  demo->add_option("--jobs", options->jobs, "Data files made at the same time")
      ->check(CLI::Range(size_t{1}, size_t{64}))
      ->capture_default_str();
  // The accepted names come from the suite's own list, so a misspelt --only is refused at parsing,
  // before anything is written.
  std::vector<std::string> names(DemoFileNames().begin(), DemoFileNames().end());
  demo->add_option("--only", options->only,
                   "Make only this data file (a base name such as HVDETAIL; repeatable)")
      ->check(CLI::IsMember(names));
  demo->footer(
      "Examples:\n"
      "  hvtool demo suite                       1000 records in every data file\n"
      "  hvtool demo suite --records 50 --seed 7\n"
      "  hvtool demo suite --only HVDETAIL --records 100000");
  demo->callback([options, &exitCode] { exitCode = RunDemo(*options); });
}

}  // namespace hv::tool
