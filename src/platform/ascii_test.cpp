#include "platform/ascii.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

TEST(Ascii, OnlyTheAsciiLettersHaveACase) {
  // Every byte: letters swap case, everything else (code page 437 letters
  // above 127 included) stays.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool lower = b >= 'a' && b <= 'z', upper = b >= 'A' && b <= 'Z';
    EXPECT_EQ(AsciiUpper(c), lower ? static_cast<char>(b - 32) : c) << b;
    EXPECT_EQ(AsciiLower(c), upper ? static_cast<char>(b + 32) : c) << b;
    EXPECT_EQ(IsAsciiLetter(c), lower || upper) << b;
  }
  EXPECT_EQ(AsciiUpper(std::string("lpt1: caf\x82")), "LPT1: CAF\x82");
}

TEST(Ascii, EqualNoCase) {
  EXPECT_TRUE(EqualNoCase("Exit", "EXIT"));
  EXPECT_TRUE(EqualNoCase("", ""));
  EXPECT_FALSE(EqualNoCase("Exit ", "EXIT"));
  EXPECT_FALSE(EqualNoCase("\x82", "\x90"));  // é and É of code page 437 are different bytes
}

}  // namespace
}  // namespace hv
