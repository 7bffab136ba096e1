// The fatal error handler inside a whole run: the device prompt's answers,
// and a report that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>

#include "apps/hvexport/device_prompt.h"
#include "apps/hvexport/fatal_report.h"
#include "apps/hvexport/startup.h"
#include "environment/codes.h"
#include "testing/test_suite.h"

namespace hv {
namespace {

struct FatalRunTest : ::testing::Test {
  FatalRunTest() : suite(""), run(tp.platform) {
    tp.shell.env = {{"HV_HOME_DIR", suite.dir()},
                    {"HV_RETURN_DIR", suite.dir()},
                    {"HV_RETURN_PROGRAM", "MENU"}};
    suite.Write("DATA/RATES.DAT", "");
  }
  int Go(const DataFileExport& hook) { return RunExport(run, hook); }

  testing::TestSuite suite;
  PosixFileSystem files{suite.dir()};  // relative names below the suite
  testing::TestPlatform tp{nullptr, &files};
  hv::Run run;
};

// A printer that does not respond the first `failures` times it is used.
struct Printer {
  int failures;
  int uses = 0;
  void operator()(hv::Run& r, const std::string&) {
    RetryDeviceOutput(r.screen, [this] {
      if (++uses <= failures) RaiseError(err::kOutOfPaper);
    });
  }
};

TEST_F(FatalRunTest, QuittingAtTheDevicePromptShutsDownWithoutAReport) {
  tp.keys.Add(key::kEsc);
  Printer printer{5};
  EXPECT_EQ(Go(std::ref(printer)), 1);
  EXPECT_EQ(printer.uses, 1);
  EXPECT_EQ(tp.shell.replacedWith, std::vector<std::string>{suite.dir() + "MENU"});
  EXPECT_FALSE(suite.Exists("DATA/VOKERROR.DAT"));
}

TEST_F(FatalRunTest, ARetriedOutputThatWorksLetsTheRunEndNormally) {
  tp.keys.Add({"r", "r"});
  Printer printer{2};
  EXPECT_EQ(Go(std::ref(printer)), 0);
  EXPECT_EQ(printer.uses, 3);
  EXPECT_TRUE(tp.keys.Empty());
  EXPECT_FALSE(run.fatalReported);
  EXPECT_FALSE(suite.Exists("DATA/VOKERROR.DAT"));
}

TEST_F(FatalRunTest, AReportThatCannotBeWrittenEndsTheProgramWithoutTheShutdown) {
  std::filesystem::create_directory(suite.dir() + "DATA/VOKERROR.DAT");
  try {
    Go([](hv::Run&, const std::string&) { RaiseError(err::kDataFileOpen); });
    FAIL() << "the run went on";
  } catch (const ReportFailed& e) {
    EXPECT_NE(std::string(e.what()).find("error 70 (permission denied)"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(tp.shell.replacedWith.empty());
}

TEST_F(FatalRunTest, AFailureThatSaysNoFileNamesTheDataFileBeingExported) {
  // The standard library's failures get the numbers of their kind; none of
  // them, nor a failure raised without ErrorContext, says which file.
  tp.platform.headless = true;
  const std::pair<std::function<void()>, int> cases[] = {
      {[] { throw std::out_of_range("vector"); }, 9},
      {[] { throw std::bad_alloc(); }, 7},
      {[] { throw std::invalid_argument("stoi"); }, 5},
      {[] { RaiseError(err::kTypeMismatch, 77); }, 13}};
  for (const auto& [raise, number] : cases) {
    hv::Run fresh(tp.platform);
    tp.diagnostics.text.clear();
    EXPECT_EQ(RunExport(fresh, [&](hv::Run&, const std::string&) { raise(); }), 1);
    const std::string n = std::to_string(number);
    EXPECT_NE(tp.diagnostics.text.find("hvexport: error " + n + " ("), std::string::npos)
        << tp.diagnostics.text;
    EXPECT_NE(tp.diagnostics.text.find(", exporting DATA/RATES.DAT, recorded in "),
              std::string::npos)
        << tp.diagnostics.text;
    const std::string report = suite.Read("DATA/VOKERROR.DAT");
    const std::string last = report.substr(report.rfind("\r\n", report.size() - 3) + 2);
    EXPECT_NE(last.find("\" " + n + "\",\" " + (number == 13 ? "77" : "0") +
                        "\",\"exporting DATA/RATES.DAT\""),
              std::string::npos)
        << last;
  }
  // The open failure keeps its report line as it is: message 109 named the
  // file.
  hv::Run fresh(tp.platform);
  RunExport(fresh, [](hv::Run&, const std::string&) { throw FatalError(err::kDataFileOpen, 41); });
  const std::string report = suite.Read("DATA/VOKERROR.DAT");
  const std::string last = report.substr(report.rfind("\r\n", report.size() - 3) + 2);
  EXPECT_NE(last.find("\" 250\",\" 41\",\"\",\"\","), std::string::npos) << last;
}

}  // namespace
}  // namespace hv
