/*
 * Feeds short byte strings through an in-memory file and checks the items, or the error numbers,
 * that ItemReader gives back. Items ties file, channel and reader together, and ErrorOf turns a
 * raised FatalError into a number that can be compared.
 */
#include "environment/item_reader.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "testing/memory_file_system.h"

namespace hv {
namespace {

// The reader is built before the channel is opened. That works because it reads its first line
// only when an item is asked for.
struct Items {
  explicit Items(const std::string& bytes) : reader(channels, 1) {
    channels.Open(1, files.Write("items", bytes), ChannelMode::kInput);
  }
  testing::MemoryFileSystem files;
  Channels channels{files};
  ItemReader reader;
};

// Returns 0 when nothing was raised.
int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.number();
  }
  return 0;
}

TEST(ItemReader, NumbersSeparatedByCommasBlanksAndLineEnds) {
  // The blank after 3 ends the number and the comma after it is consumed with it, so no empty item
  // arises between 3 and 4.
  Items in("1, 2 3 ,4\r\n\r\n  -5,+6\n32767,-32768");
  std::vector<int> got;
  while (in.reader.HasMore()) got.push_back(in.reader.ReadNumber());
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, -5, 6, 32767, -32768}));
  EXPECT_EQ(ErrorOf([&] { in.reader.ReadNumber(); }), err::kInputPastEnd);
}

TEST(ItemReader, TextItems) {
  // The comma inside the quotes belongs to the text. The last line begins with a comma, so its
  // first item is empty.
  Items in("\"Laser, 300 dpi\" ignored,plain text  ,next\r\n\"open quote\r\n,last");
  EXPECT_EQ(in.reader.ReadText(), "Laser, 300 dpi");
  EXPECT_EQ(in.reader.ReadText(), "plain text");
  EXPECT_EQ(in.reader.ReadText(), "next");
  EXPECT_EQ(in.reader.ReadText(), "open quote");
  EXPECT_EQ(in.reader.ReadText(), "");
  EXPECT_EQ(in.reader.ReadText(), "last");
  EXPECT_FALSE(in.reader.HasMore());
}

TEST(ItemReader, ByteSequences) {
  Items in("3,27,69,0\r\n0\r\n2 255 1\r\n");
  // The explicit length keeps the final zero byte, which would otherwise end the string.
  EXPECT_EQ(in.reader.ReadBytes(), std::string("\x1b\x45\x00", 3));
  EXPECT_EQ(in.reader.ReadBytes(), "");
  EXPECT_EQ(in.reader.ReadBytes(), "\xff\x01");
  EXPECT_FALSE(in.reader.HasMore());
}

TEST(ItemReader, EndOfFileMarkEndsTheFile) {
  // The literal is split because a 4 directly after \x1a would be taken as part of the hex escape.
  // The 3 before the mark still counts; 4, 5 and 6 do not.
  Items in(
      "1,2\r\n3\x1a"
      "4,5\r\n6\r\n");
  EXPECT_EQ(in.reader.ReadNumber(), 1);
  EXPECT_EQ(in.reader.ReadNumber(), 2);
  EXPECT_EQ(in.reader.ReadNumber(), 3);
  EXPECT_FALSE(in.reader.HasMore());
}

TEST(ItemReader, BadItemsAreFailures) {
  // The lone comma and the lone sign have no digits, hence error 13. The twenty nines are stopped
  // at the fifth digit.
  const std::pair<std::string, int> numbers[] = {
      {"abc", err::kTypeMismatch}, {"12x", err::kTypeMismatch},
      {",", err::kTypeMismatch},   {"-", err::kTypeMismatch},
      {"40000", err::kOverflow},   {"99999999999999999999", err::kOverflow},
      {"", err::kInputPastEnd},    {" \r\n \r\n", err::kInputPastEnd},
  };
  for (const auto& [bytes, error] : numbers) {
    Items in(bytes);
    EXPECT_EQ(ErrorOf([&] { in.reader.ReadNumber(); }), error) << bytes;
  }
  // In the last case the count promises three numbers and the file holds two.
  const std::pair<std::string, int> sequences[] = {
      {"2,65,256", err::kInvalidArgument},
      {"1,-1", err::kInvalidArgument},
      {"-1", err::kInvalidArgument},
      {"3,1,2", err::kInputPastEnd},
  };
  for (const auto& [bytes, error] : sequences) {
    Items in(bytes);
    EXPECT_EQ(ErrorOf([&] { in.reader.ReadBytes(); }), error) << bytes;
  }
}

}  // namespace
}  // namespace hv
