/*
 * Checks the Status value type and Result: which kind and code each factory gives, when a place is
 * kept, that copies are independent, and that the ok path does not allocate. The allocation test
 * compares a running count before and after a loop, so nothing else that allocates may be put
 * between the two readings.
 */
#include "platform/status.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/record_codes.h"
#include "testing/allocation_count.h"

namespace hv {
namespace {

TEST(Status, SaysWhatKindOfNumberItHolds) {
  // One row per way to make a status, with the three answers expected of it.
  struct Case {
    const char* name;
    Status made;
    bool ok;
    Status::Kind kind;
    int16_t code;
  };
  // Both factories turn 0 into plain ok, so a caller may pass on a number without testing it
  // first; 9, 2 and 61 keep their value and differ in kind.
  const Case cases[] = {
      {"default", Status(), true, Status::Kind::kOk, 0},
      {"Ok", Status::Ok(), true, Status::Kind::kOk, 0},
      {"manager 0", Status::Record(status::kOk), true, Status::Kind::kOk, 0},
      {"manager 9", Status::Record(status::kEndOfFile), false, Status::Kind::kRecordManager, 9},
      {"manager 2", Status::Record(status::kIoError), false, Status::Kind::kRecordManager, 2},
      {"error 0", Status::Error(0), true, Status::Kind::kOk, 0},
      {"error 61", Status::Error(err::kDiskFull), false, Status::Kind::kError, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.made.ok(), c.ok);
    EXPECT_EQ(c.made.kind(), c.kind);
    EXPECT_EQ(c.made.code(), c.code);
    EXPECT_TRUE(c.made.file().empty());
    EXPECT_EQ(c.made.record(), -1);
    EXPECT_EQ(c.made.line(), 0);
  }
}

TEST(Status, IsTellsAManagerStatusFromAnErrorOfTheSameNumber) {
  EXPECT_TRUE(Status::Record(status::kFileLocked).Is(status::kFileLocked));
  EXPECT_FALSE(Status::Record(status::kFileLocked).Is(status::kIoError));
  // Asking for 0 means asking whether the status is ok, so a failure answers no.
  EXPECT_FALSE(Status::Record(status::kFileLocked).Is(status::kOk));
  EXPECT_TRUE(Status::Ok().Is(status::kOk));
  EXPECT_FALSE(Status::Ok().Is(status::kEndOfFile));
  // Error 12 is no record manager's status 12 (file not found).
  EXPECT_FALSE(Status::Error(12).Is(status::kFileNotFound));
}

TEST(Status, AFailureKeepsItsPlaceAndAnOkStatusNone) {
  // The place calls work on the temporary and return a reference to it, so the result is held by
  // value; a reference would outlive the temporary.
  const Status failed =
      Status::Record(status::kIoError).InFile("DATA/PROPERTY.DAT").AtRecord(41).AtLine(7);
  EXPECT_EQ(failed.code(), status::kIoError);
  EXPECT_EQ(failed.file(), "DATA/PROPERTY.DAT");
  EXPECT_EQ(failed.record(), 41);
  EXPECT_EQ(failed.line(), 7);

  // The same chain on an ok status drops the place, so callers can add it without checking first.
  const Status fine = Status::Record(status::kOk).InFile("DATA/PROPERTY.DAT").AtRecord(41);
  EXPECT_TRUE(fine.ok());
  EXPECT_TRUE(fine.file().empty());
  EXPECT_EQ(fine.record(), -1);

  // Only what was said is known.
  const Status lineOnly = Status::Error(err::kTypeMismatch).AtLine(3);
  EXPECT_TRUE(lineOnly.file().empty());
  EXPECT_EQ(lineOnly.record(), -1);
  EXPECT_EQ(lineOnly.line(), 3);
}

TEST(Status, CopiesOwnTheirPlace) {
  // On the heap so that it can be destroyed while the copies live on.
  auto original = std::make_unique<Status>(
      Status::Record(status::kFileLocked).InFile(std::string(40, 'x') + "/LEDGER.DAT"));
  Status copy = *original;
  Status assigned;
  // Copy assignment onto an existing status is code of its own beside the copy constructor, so
  // both are tried.
  assigned = *original;
  original.reset();  // a copy that shared the place would now read freed memory
  for (const Status* s : {&copy, &assigned}) {
    EXPECT_EQ(s->code(), status::kFileLocked);
    EXPECT_EQ(s->file(), std::string(40, 'x') + "/LEDGER.DAT");
  }
  Status moved = std::move(copy);
  EXPECT_EQ(moved.file(), std::string(40, 'x') + "/LEDGER.DAT");
  // Assigning ok also drops the place held before; otherwise a file name would linger on a status
  // that has not failed.
  assigned = Status::Ok();
  EXPECT_TRUE(assigned.ok());
  EXPECT_TRUE(assigned.file().empty());
}

// Adds a place whatever the outcome, as a layer returning one status per record would.
Status Answer(int16_t managerStatus, int record) {
  return Status::Record(managerStatus).InFile("DATA/CUSTOMER.DAT").AtRecord(record);
}

TEST(Status, NothingIsAllocatedWhereNothingFailed) {
  const uint64_t before = testing::AllocationCount();
  int okCount = 0;
  for (int record = 0; record < 1000; ++record) {
    // Each round makes, copies and moves an ok status, the three things a hot path does with one.
    Status s = Answer(status::kOk, record);
    Status copy = s;
    Result<int> result{record, std::move(copy)};
    // Counted here and checked after the loop, which also shows that each round gave ok.
    okCount += s.ok() && result.ok() ? 1 : 0;
  }
  EXPECT_EQ(testing::AllocationCount(), before);
  EXPECT_EQ(okCount, 1000);
  // A failure with a place does allocate: the count above would see one.
  const Status failed = Answer(status::kIoError, 3);
  EXPECT_GT(testing::AllocationCount(), before);
  EXPECT_EQ(failed.record(), 3);
}

TEST(Status, AResultHoldsItsValueAndStatus) {
  const Result<int> found{7, Status::Ok()};
  EXPECT_TRUE(found.ok());
  EXPECT_EQ(found.value, 7);
  // A type that can only be moved works as the value, and nullptr stands in where the operation
  // failed.
  const Result<std::unique_ptr<int>> missing{nullptr, Status::Record(status::kFileNotFound)};
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.value, nullptr);
  EXPECT_TRUE(missing.status.Is(status::kFileNotFound));
}

}  // namespace
}  // namespace hv
