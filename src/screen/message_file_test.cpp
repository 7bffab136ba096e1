/*
 * Checks the message file reader and the text source conversions against each other and against
 * hand-made index bytes, all on an in-memory file system. Built turns messages into file bytes
 * through the real builder, while IndexRecord lays out an index record directly, for layouts where
 * the exact bytes matter. Several tests feed the same bytes to both readers, or build, dump and
 * build again, so a change to the record layout on one side shows up as a mismatch.
 */
#include "screen/message_file.h"

#include <gtest/gtest.h>

#include "screen/message_source.h"
#include "testing/memory_file_system.h"

namespace hv {
namespace {

using testing::MemoryFileSystem;

std::string Built(const std::vector<MessageText>& messages) {
  std::string bytes, error;
  EXPECT_TRUE(BuildMessageFile(messages, bytes, error)) << error;
  return bytes;
}

// An index record holding the given (record, message) entries, N = n.
std::string IndexRecord(int n, const std::vector<std::pair<int, int>>& entries) {
  // Starts from zero bytes, so entries that are not given read as record 0, message 0.
  std::string r(kMessageRecordLength, '\0');
  // Writes the low byte first: 300 (0x012C) becomes 2C 01.
  auto put = [&](size_t at, int v) {
    r[at] = static_cast<char>(v & 0xFF);
    r[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  put(0, n);
  for (size_t k = 0; k < entries.size(); ++k) {
    put(2 + 4 * k, entries[k].first);
    put(4 + 4 * k, entries[k].second);
  }
  return r;
}

TEST(MessageFile, OnlyTheMessageNumberSlotCounts) {
  MemoryFileSystem files;
  // Entry 0 points at record 300 (the bytes of message 300); entry 1 holds
  // message 0x2C05 whose high byte and entry 2's record low byte 0x01 form
  // the same two bytes across the entries; entry 3 is message 300.
  const std::string path = files.Write(
      "M.DAT", IndexRecord(1, {{300, 7}, {0x0105, 0x2C05}, {0x0201, 8}, {2, 300}, {4, 0}}) +
                   std::string(3 * kMessageRecordLength, ' '));
  MessageFile file;
  ASSERT_TRUE(file.Open(files, path));
  int first = 0, next = 0;
  // The bytes 2C 01 occur at index offsets 0, 7 and 14. Modulo 4 these give 0, 3 and 2, so the hit
  // in entry 3 is the one accepted, and entry 4 supplies next = 4.
  ASSERT_TRUE(file.Find(300, first, next));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(next, 4);
  // Find reports what the entry says without checking it against the file, which has just 4
  // records here; ReadLines is where records out of range are dropped.
  ASSERT_TRUE(file.Find(7, first, next));
  EXPECT_EQ(first, 300);
  EXPECT_FALSE(file.Find(9, first, next));
}

TEST(MessageFile, OneIndexRecordHoldsNineteenMessages) {
  std::vector<MessageText> messages;
  for (int16_t n = 1; n <= 19; ++n)
    messages.push_back({static_cast<int16_t>(100 + n), {"L" + std::to_string(n)}});
  std::string bytes = Built(messages);
  // 19 messages and the end entry fill the 20 entries of one index record exactly, and with 19
  // text records the file has 20. A twentieth message needs a 21st entry and so a second index
  // record.
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes.size(), 20u * kMessageRecordLength);
  messages.push_back({200, {"more"}});
  EXPECT_EQ(Built(messages)[0], 2);

  MemoryFileSystem files;
  MessageFile file;
  ASSERT_TRUE(file.Open(files, files.Write("M.DAT", bytes)));
  int first = 0, next = 0;
  ASSERT_TRUE(file.Find(119, first, next));  // the last one, before the end entry
  // The index is record 1 and the one-line messages take records 2 to 20, so message 119 sits in
  // record 20 and the end entry holds 21.
  EXPECT_EQ(first, 20);
  EXPECT_EQ(next, 21);
  std::vector<std::string> lines;
  file.ReadLines(first, next, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "L19" + std::string(77, ' '));
}

TEST(MessageFile, MessageWithoutLinesAndRecordsPastTheEnd) {
  MemoryFileSystem files;
  MessageFile file;
  ASSERT_TRUE(file.Open(files, files.Write("M.DAT", Built({{5, {}}, {6, {"x"}}}))));
  int first = 0, next = 0;
  ASSERT_TRUE(file.Find(5, first, next));
  // Message 5 has no lines and takes up no record, so its entry and that of message 6 both hold
  // record 2.
  EXPECT_EQ(first, next);
  std::vector<std::string> lines;
  file.ReadLines(first, next, lines);
  EXPECT_TRUE(lines.empty());
  file.ReadLines(2, 9, lines);  // records 3 to 8 do not exist
  EXPECT_EQ(lines.size(), 1u);
}

TEST(MessageFile, UnavailableFilesAreNeverCreated) {
  MemoryFileSystem files;
  MessageFile file;
  EXPECT_FALSE(file.Open(files, "NONE.DAT"));
  EXPECT_FALSE(files.Has("NONE.DAT"));
  std::string zero = Built({{5, {"text"}}});
  // Clears both bytes of N, which makes Open fail after the file was already opened; the handle
  // must be gone again afterwards.
  zero[0] = zero[1] = '\0';
  EXPECT_FALSE(file.Open(files, files.Write("Z.DAT", zero)));
  EXPECT_FALSE(file.IsOpen());
  // An empty file has 0 records, so even record 1 cannot be read.
  EXPECT_FALSE(file.Open(files, files.Write("E.DAT", "")));
}

TEST(MessageSource, BuildOfADumpGivesTheSameFile) {
  const std::string source =
      "Preamble: not part of any message.\n"
      "@@ 104\r\n"
      "Title\n"
      "  indented line  \n"
      "\n"
      "@@ 105\n"
      "@@ 300\n"
      "\xB3 code page 437 \xCD\n";
  std::vector<MessageText> messages;
  std::string error;
  ASSERT_TRUE(ParseMessageSource(source, messages, error)) << error;
  ASSERT_EQ(messages.size(), 3u);
  // The parser drops the CR of a line end but keeps trailing blanks and empty lines as part of the
  // message.
  EXPECT_EQ(messages[0].lines, (std::vector<std::string>{"Title", "  indented line  ", ""}));
  EXPECT_TRUE(messages[1].lines.empty());
  const std::string bytes = Built(messages);

  std::vector<MessageText> read;
  ASSERT_TRUE(ReadMessageFile(bytes, read, error)) << error;
  std::string dump;
  ASSERT_TRUE(FormatMessageSource(read, dump, error)) << error;
  // The dump loses the blanks after "indented line", yet building it gives identical bytes because
  // the builder pads every line with blanks anyway.
  EXPECT_EQ(dump, "@@ 104\nTitle\n  indented line\n\n@@ 105\n@@ 300\n\xB3 code page 437 \xCD\n");
  std::vector<MessageText> again;
  ASSERT_TRUE(ParseMessageSource(dump, again, error)) << error;
  EXPECT_EQ(Built(again), bytes);
}

TEST(MessageSource, FaultsNameTheirLine) {
  struct Case {
    std::string source;
    std::string error;
  };
  // 40000 has five digits and so passes the length check on the number; it is refused for being
  // above 32767.
  const Case cases[] = {
      {"@@ 1\n" + std::string(81, 'x') + "\n", "line 2: longer than 80 bytes (81)"},
      {"@@ 1\n@@ x\n", "line 2: \"@@ \" must be followed by a message number from 1 to 32767"},
      {"@@ 0\n", "line 1: \"@@ \" must be followed by a message number from 1 to 32767"},
      {"@@ 40000\n", "line 1: \"@@ \" must be followed by a message number from 1 to 32767"},
      {"@@ 7\na\n@@ 7\n", "line 3: message 7 is given twice"},
  };
  for (const Case& c : cases) {
    std::vector<MessageText> messages;
    std::string error;
    EXPECT_FALSE(ParseMessageSource(c.source, messages, error)) << c.source;
    EXPECT_EQ(error, c.error);
  }
}

TEST(MessageSource, ALastRecordCutShortReadsAsBlanksAsTheDialogReadsIt) {
  MemoryFileSystem files;
  // The text begins after five bytes, so "ab" ends before it and gives a blank line, while
  // "abcdefg" leaves "fg" followed by 78 blanks.
  for (const std::string tail : {"ab", "abcdefg"}) {
    const std::string bytes = IndexRecord(1, {{2, 7}, {3, 0}}) + tail;
    std::vector<MessageText> read;
    std::string error;
    ASSERT_TRUE(ReadMessageFile(bytes, read, error)) << error;
    ASSERT_EQ(read.size(), 1u);
    const std::string line = (tail.size() > 5 ? tail.substr(5) : "") + std::string(80, ' ');
    EXPECT_EQ(read[0].lines, std::vector<std::string>{line.substr(0, 80)}) << tail;

    MessageFile file;
    ASSERT_TRUE(file.Open(files, files.Write("M.DAT", bytes)));
    std::vector<std::string> lines;
    file.ReadLines(2, 3, lines);
    EXPECT_EQ(lines, read[0].lines) << tail;
  }
}

TEST(MessageSource, DumpRefusesLinesTheSourceCannotHold) {
  std::string source, error;
  // Written out as it is, the second line would start message 4 when the dump is parsed.
  EXPECT_FALSE(FormatMessageSource({{3, {"ok", "@@ 4"}}}, source, error));
  EXPECT_EQ(error, "message 3 line 2 cannot be written as a source line");
  EXPECT_FALSE(FormatMessageSource({{3, {"a\nb"}}}, source, error));
  std::vector<MessageText> read;
  // One whole record of zeros has N = 0, which is refused as an index size.
  EXPECT_FALSE(ReadMessageFile(std::string(85, '\0'), read, error));
}

}  // namespace
}  // namespace hv
