#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "platform/console.h"

namespace hv {
namespace {

std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(TerminalKeys, KeyCodesInThePcForm) {
  struct Case {
    int code;
    const char* name;
    std::string key;
  };
  const Case cases[] = {
      {KEY_F(1), "", Ext(59)},     {KEY_F(9), "", Ext(67)},   {KEY_F(10), "", Ext(68)},
      {KEY_F(11), "", Ext(133)},   {KEY_F(12), "", Ext(134)}, {KEY_F(13), "", Ext(84)},
      {KEY_F(24), "", Ext(136)},   {KEY_F(25), "", Ext(94)},  {KEY_F(49), "", Ext(104)},
      {KEY_F(40), "", ""},         {KEY_UP, "", Ext(72)},     {KEY_DOWN, "", Ext(80)},
      {KEY_LEFT, "", Ext(75)},     {KEY_RIGHT, "", Ext(77)},  {KEY_PPAGE, "", Ext(73)},
      {KEY_NPAGE, "", Ext(81)},    {KEY_HOME, "", Ext(71)},   {KEY_END, "", Ext(79)},
      {KEY_IC, "", Ext(82)},       {KEY_DC, "", Ext(83)},     {KEY_BTAB, "", Ext(15)},
      {KEY_BACKSPACE, "", "\x08"}, {KEY_ENTER, "", "\r"},     {600, "kLFT5", Ext(115)},
      {601, "kRIT5", Ext(116)},    {602, "kUP5", Ext(141)},   {603, "kDN5", Ext(145)},
      {604, "kPRV5", Ext(132)},    {605, "kNXT5", Ext(118)},  {606, "kHOM5", Ext(119)},
      {607, "kEND5", Ext(117)},    {608, "kDC5", Ext(147)},   {609, "kIC5", Ext(146)},
      {610, "kUP3", Ext(152)},     {611, "kLFT6", ""},        {612, "kUP", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PcKeyFromCode(c.code, c.name), c.key) << c.code << c.name;
}

TEST(TerminalKeys, TypedCharactersAndAltCombinations) {
  EXPECT_EQ(PcKeyFromChar('a'), "a");
  EXPECT_EQ(PcKeyFromChar(3), "\x03");  // Ctrl-C in raw mode
  EXPECT_EQ(PcKeyFromChar('\r'), "\r");
  EXPECT_EQ(PcKeyFromChar(127), "\x08");
  EXPECT_EQ(PcKeyFromChar(8), "\x7f");
  EXPECT_EQ(PcKeyFromChar(U'\u00e9'), "\x82");
  EXPECT_EQ(PcKeyFromChar(U'\u2550'), "\xCD");
  EXPECT_EQ(PcKeyFromChar(U'\u4e00'), "");
  EXPECT_EQ(PcAltKey('x'), Ext(45));
  EXPECT_EQ(PcAltKey('Q'), Ext(16));
  EXPECT_EQ(PcAltKey('1'), Ext(120));
  EXPECT_EQ(PcAltKey('0'), Ext(129));
  EXPECT_EQ(PcAltKey(127), Ext(14));
  EXPECT_EQ(PcAltKey('-'), "");
}

TEST(Console, HeadlessWithoutATerminalOrWhenAsked) {
  EXPECT_TRUE(WantsHeadless("headless", true, true));
  EXPECT_TRUE(WantsHeadless("", false, true));
  EXPECT_TRUE(WantsHeadless("", true, false));
  EXPECT_FALSE(WantsHeadless("", true, true));
  EXPECT_FALSE(WantsHeadless("terminal", true, true));
  const Console c = OpenConsole(false, true);
  EXPECT_TRUE(c.headless);
  EXPECT_EQ(c.keys->ReadKey(0), "");
  EXPECT_EQ(c.keys->ReadKey(10), "\x1b");
}

}  // namespace
}  // namespace hv
