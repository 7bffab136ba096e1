/*
 * Runs the directory scan on real files in a temporary directory and checks which names reach the
 * export callback, in which order, and what is counted and said. ScanRun ties a run to that
 * directory and sets passthru parameter 6, the data prefix. The tests write their files first and
 * scan afterwards, then read the closing lines and the failure count from the run.
 */
#include "export/scan.h"

#include <gtest/gtest.h>

#include "testing/fakes.h"

namespace hv {
namespace {

struct ScanRun {
  explicit ScanRun(const std::string& dataDir) : run(tp.platform) {
    run.pass.first = 0;
    run.pass.last = 12;
    run.pass.values.assign(33, "");
    run.pass.At(6) = dataDir;
  }
  std::vector<std::string> Scan() {
    std::vector<std::string> handed;
    ScanDataDirectory(run, [&](Run&, const std::string& name) { handed.push_back(name); });
    return handed;
  }
  // The order of these members matters: files takes the path of dir, tp points to files, and run
  // is built on tp.platform, so each must exist before the next.
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};  // relative names below dir
  testing::TestPlatform tp{nullptr, &files};
  Run run;
};

TEST(IsKnownDataFile, UpperCasedWithTrailingBlanksRemoved) {
  const std::pair<const char*, bool> cases[] = {
      {"PROPERTY.DAT", true}, {"property.dat", true},   {"RateCls.Dat", true},
      {"HV2GL.DAT  ", true},  {"CUSTOMER2.DAT", false}, {"ARCHIVE.DAT", false},
      {"PROPERTY", false},    {"XPROPERTY.DAT", false}, {"", false}};
  for (const auto& [name, known] : cases) EXPECT_EQ(IsKnownDataFile(name), known) << name;
  // Names are upper-cased before they are compared, so a table entry with a lower-case letter
  // would fail here.
  for (const char* name : kKnownDataFiles) EXPECT_TRUE(IsKnownDataFile(name)) << name;
}

// Capitals sort before lower-case letters, which puts property.dat last.
TEST(ScanDataDirectory, HandsOverKnownFilesInDirectoryOrder) {
  ScanRun s("DATA/");
  for (const char* name :
       {"RATES.DAT", "ACCOUNTS.DAT", "property.dat", "CUSTOMER2.DAT", "ARCHIVE.DAT", "PROPERTY.BAK",
        "PROPERTY.DAT.OLD", "METERS.dat", "notes.txt"})
    s.dir.Write(std::string("DATA/") + name, "x");
  s.dir.Write("DATA/INVOICE.DAT/inner", "a directory is not a file");
  s.dir.Write("CUSTOMER.DAT", "outside the data directory");
  // Lower-case names pass the known-name test; the extension matches in any case.
  EXPECT_EQ(s.Scan(),
            (std::vector<std::string>{"ACCOUNTS.DAT", "METERS.dat", "RATES.DAT", "property.dat"}));
  // The known name that is a directory counts too, and is named (once per scan).
  s.run.closingLines.clear();
  // Four names handed on and one named as no regular file make 5. The count of failed files stays
  // 0 because it rises for such names only when no file was handed on.
  EXPECT_EQ(ScanDataDirectory(s.run, [](hv::Run&, const std::string&) {}), 5)
      << "known names counted";
  EXPECT_EQ(s.run.closingLines,
            std::vector<std::string>{
                "hvexport: DATA/INVOICE.DAT: not exported, not a regular file (a directory)"});
  EXPECT_EQ(s.run.failedFiles, 0) << "other files were exported";
}

// With no slash in the prefix the directory check is skipped and the pattern is "*.DAT", so the
// file below DATA/ is not reached.
TEST(ScanDataDirectory, EmptyDataDirectoryMeansTheCurrentOne) {
  ScanRun s("");
  s.dir.Write("HV2GL.DAT", "x");
  s.dir.Write("DATA/RATES.DAT", "x");
  EXPECT_EQ(s.Scan(), std::vector<std::string>{"HV2GL.DAT"});
}

// The pattern becomes "DATA*.DAT" in the current directory. DATAPROPERTY.DAT matches it but is
// compared with its whole name, so it is not taken for PROPERTY.DAT.
TEST(ScanDataDirectory, PrefixWithoutSeparatorListsTheParent) {
  ScanRun s("DATA");
  s.dir.Write("DATA/PROPERTY.DAT", "x");
  s.dir.Write("DATAFILE.DAT", "x");
  s.dir.Write("DATAPROPERTY.DAT", "x");
  s.dir.Write("RATES.DAT", "x");
  EXPECT_TRUE(s.Scan().empty());
}

TEST(ScanDataDirectory, NoFilesOrMissingDirectoryExportsNothing) {
  ScanRun s("NOSUCH/");
  EXPECT_TRUE(s.Scan().empty());
}

TEST(ScanDataDirectory, DataDirectoryThatCannotBeListedIsSaidOnceAndFails) {
  // The directory part of the prefix is looked at; nothing is handed on.
  const std::pair<const char*, const char*> cases[] = {
      {"NOSUCH/", "hvexport: the data directory NOSUCH/ does not exist; nothing was exported"},
      {"AFILE/",
       "hvexport: the data directory AFILE/ is not a directory (a regular file); nothing was "
       "exported"},
      {"AFILE/HV",
       "hvexport: the data directory AFILE/ is not a directory (a regular file); "
       "nothing was exported"}};
  for (const auto& [prefix, said] : cases) {
    // A new run for each prefix, so that closing lines and failure counts do not add up over the
    // cases.
    ScanRun s(prefix);
    s.dir.Write("AFILE", "a file where the directory should be");
    s.dir.Write("METERS.DAT", "x");
    std::vector<std::string> handed;
    EXPECT_EQ(
        ScanDataDirectory(s.run, [&](hv::Run&, const std::string& n) { handed.push_back(n); }),
        kDataDirectoryFault)
        << prefix;
    EXPECT_TRUE(handed.empty()) << prefix;
    EXPECT_EQ(s.run.closingLines, std::vector<std::string>{said}) << prefix;
    EXPECT_EQ(s.run.failedFiles, 1) << prefix;
  }
}

}  // namespace
}  // namespace hv
