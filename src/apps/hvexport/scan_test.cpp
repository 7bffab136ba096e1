/*
 * Tests the known-name checks by themselves and the directory scan on real files in a temporary
 * directory. Each scan test sets a prefix, writes files and looks at what reaches the export
 * callback, and in some cases at the closing lines and the failure count kept in the run. No file
 * is really exported: the callbacks record the name or do nothing.
 */
#include "apps/hvexport/scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "testing/fakes.h"

namespace hv {
namespace {

// The members are built in the order declared and each uses the one before: files needs dir's
// path, tp the address of files, and run the platform in tp. Reordering them would hand out
// references to objects not yet built.
struct ScanRun {
  explicit ScanRun(const std::string& dataDir) : run(tp.platform) {
    run.env.pass.first = 0;
    run.env.pass.last = 12;
    run.env.pass.values.assign(33, "");
    run.env.pass.At(6) = dataDir;
  }
  // Returns the names handed to the callback, in order, and drops the scan's own result; tests of
  // the count or the fault code call ScanDataDirectory directly.
  std::vector<std::string> Scan() {
    std::vector<std::string> handed;
    ScanDataDirectory(run, [&](Run&, const std::string& name) { handed.push_back(name); });
    return handed;
  }
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};  // relative names below dir
  testing::TestPlatform tp{nullptr, &files};
  Run run;
};

// The blank inside "PROPERTY .DAT" is not at an end, so trimming leaves the name unknown. The name
// of two blanks does change when trimmed, but to an empty name, which is not known either.
TEST(IsKnownDataFile, UpperCasedAndOtherwiseAsListed) {
  // known, known only without the blanks at its ends
  const std::tuple<const char*, bool, bool> cases[] = {{"PROPERTY.DAT", true, false},
                                                       {"property.dat", true, false},
                                                       {"RateCls.Dat", true, false},
                                                       {"HV2GL.DAT  ", false, true},
                                                       {" PROPERTY.DAT", false, true},
                                                       {" hv2gl.dat ", false, true},
                                                       {"PROPERTY .DAT", false, false},
                                                       {"CUSTOMER2.DAT", false, false},
                                                       {"ARCHIVE.DAT", false, false},
                                                       {"PROPERTY", false, false},
                                                       {"XPROPERTY.DAT", false, false},
                                                       {"", false, false},
                                                       {"  ", false, false}};
  for (const auto& [name, known, withoutBlanks] : cases) {
    EXPECT_EQ(IsKnownDataFile(name), known) << "[" << name << "]";
    EXPECT_EQ(IsKnownOnlyWithoutBlanks(name), withoutBlanks) << "[" << name << "]";
  }
  // Only the argument is upper-cased, not the table, so an entry added with a lower-case letter
  // could never match; this loop would catch it.
  for (const char* name : kKnownDataFiles) EXPECT_TRUE(IsKnownDataFile(name)) << name;
}

TEST(ScanDataDirectory, ANameWithBlanksAtItsEndsIsNamedNotTakenForTheKnownOne) {
  ScanRun s("My Data/");
  s.dir.Write("My Data/ PROPERTY.DAT", "x");
  s.dir.Write("My Data/METERS.DAT", "x");
  EXPECT_EQ(s.Scan(), std::vector<std::string>{"METERS.DAT"});
  EXPECT_EQ(s.run.closingLines,
            std::vector<std::string>{"hvexport: My Data/ PROPERTY.DAT: not exported, the name \" "
                                     "PROPERTY.DAT\" is not PROPERTY.DAT (blanks at its ends)"});
  // One file handed on is enough: failedFiles rises only when known is 0 and named is above 0.
  EXPECT_EQ(s.run.failedFiles, 0) << "METERS.DAT was handed on";
  // Alone, it leaves nothing exported: the run failed.
  std::filesystem::remove(s.dir.path() + "My Data/METERS.DAT");
  // Closing lines pile up from scan to scan in the same run, so they are emptied before the second
  // scan is checked.
  s.run.closingLines.clear();
  EXPECT_TRUE(s.Scan().empty());
  EXPECT_EQ(s.run.closingLines.size(), 1u);
  EXPECT_EQ(s.run.failedFiles, 1);
}

// The files are written unsorted and expected sorted by byte value, which puts "property.dat"
// after all the upper-case names.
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
  // The four files handed on and the INVOICE.DAT directory make 5.
  EXPECT_EQ(ScanDataDirectory(s.run, [](hv::Run&, const std::string&) {}), 5)
      << "known names counted";
  EXPECT_EQ(s.run.closingLines,
            std::vector<std::string>{
                "hvexport: DATA/INVOICE.DAT: not exported, not a regular file (a directory)"});
  EXPECT_EQ(s.run.failedFiles, 0) << "other files were exported";
}

// An empty prefix has no directory part, so the directory check is skipped and the pattern is
// plain "*.DAT"; DATA/RATES.DAT lies a level below and is not listed.
TEST(ScanDataDirectory, EmptyDataDirectoryMeansTheCurrentOne) {
  ScanRun s("");
  s.dir.Write("HV2GL.DAT", "x");
  s.dir.Write("DATA/RATES.DAT", "x");
  EXPECT_EQ(s.Scan(), std::vector<std::string>{"HV2GL.DAT"});
}

// "DATA" has no separator, so the pattern becomes "DATA*.DAT" in the current directory.
// DATAPROPERTY.DAT matches it but is no known name, and RATES.DAT is known but does not match.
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
    ScanRun s(prefix);
    // AFILE serves the last two prefixes: "AFILE/HV" is cut after its last separator, so both
    // check "AFILE/". METERS.DAT would be handed on if the scan fell back to the current
    // directory.
    s.dir.Write("AFILE", "a file where the directory should be");
    s.dir.Write("METERS.DAT", "x");
    std::vector<std::string> handed;
    EXPECT_EQ(
        ScanDataDirectory(s.run, [&](hv::Run&, const std::string& n) { handed.push_back(n); }),
        kDataDirectoryFault)
        << prefix;
    EXPECT_TRUE(handed.empty()) << prefix;
    EXPECT_EQ(s.run.closingLines, std::vector<std::string>{said}) << prefix;
    // Each case has a fresh run, so exactly 1 shows that the fault was counted once.
    EXPECT_EQ(s.run.failedFiles, 1) << prefix;
  }
}

}  // namespace
}  // namespace hv
