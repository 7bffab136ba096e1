/*
 * Checks code page 437 bytes against their expected UTF-8 text and code point.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

TEST(Cp437, FrameCharactersAndGlyphsAsUtf8) {
  EXPECT_EQ(Cp437ToUtf8("A\xD5\xCD\xB8"), "A\u2552\u2550\u2555");
  EXPECT_EQ(Cp437ToUtf8("\x11\xD9"), "\u25C4\u2518");
  // The length is explicit because the leading zero byte would otherwise end the string.
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\x00\xFF\x7F\xE1\x82", 5)), "  \u2302\u00DF\u00E9");
  EXPECT_EQ(Cp437ToUnicode(0x18), U'\u2191');
}

}  // namespace
}  // namespace hv
