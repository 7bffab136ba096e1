/*
 * Calls AnswerCommandLine directly and checks the returned answer for its three outcomes: run the
 * export, answer an option, refuse.
 */
#include "apps/hvexport/command_line.h"

#include <gtest/gtest.h>

#include "platform/build_version.h"

namespace hv {
namespace {

TEST(CommandLine, NoArgumentsRunTheExport) {
  const CommandLineAnswer a = AnswerCommandLine({});
  EXPECT_TRUE(a.runExport);
  EXPECT_TRUE(a.out.empty());
  EXPECT_TRUE(a.err.empty());
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
  for (const char* help : {"--help", "-h"}) {
    const CommandLineAnswer a = AnswerCommandLine({help});
    EXPECT_FALSE(a.runExport) << help;
    EXPECT_EQ(a.exitStatus, 0) << help;
    EXPECT_TRUE(a.out.starts_with("Usage: hvexport [--help | --version]\n")) << help;
    EXPECT_TRUE(a.err.empty()) << help;
  }
  const CommandLineAnswer v = AnswerCommandLine({"--version"});
  EXPECT_FALSE(v.runExport);
  EXPECT_EQ(v.exitStatus, 0);
  // The version is spelt out here, so changing kVersionText fails this test until the line
  // follows. The commit comes from the same BuildCommit() the code uses, which is why the next
  // line checks separately that it isn't empty.
  EXPECT_EQ(v.out, std::string("hvexport Version 6.2.00 (commit ") + BuildCommit() + ")\n");
  EXPECT_NE(std::string(BuildCommit()), "");
}

TEST(CommandLine, AnyOtherArgumentIsRefused) {
  // The last two cases hold options that are valid alone and refused in company.
  const std::vector<std::vector<std::string>> cases = {
      {"--hepl"}, {"DATA"}, {"--help", "--version"}, {"--version", "x"}};
  for (const auto& args : cases) {
    const CommandLineAnswer a = AnswerCommandLine(args);
    EXPECT_FALSE(a.runExport) << args[0];
    EXPECT_EQ(a.exitStatus, 2) << args[0];
    EXPECT_TRUE(a.out.empty()) << args[0];
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(a.err.rfind("hvexport: unexpected argument \"" + args[0] + "\"", 0), 0u) << a.err;
  }
}

}  // namespace
}  // namespace hv
