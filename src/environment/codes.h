// Markup codes, markup characters and key codes shared by the whole library.
#pragma once

#include <string>

namespace hv {

// Two-character markup codes: character 255 and a code byte.
namespace markup {
inline const std::string kHighlightOn = "\xFF\xFE";
inline const std::string kHighlightOff = "\xFF\xFE";
inline const std::string kClearWorkArea = "\xFF\xFD";
inline const std::string kClearLine = "\xFF\xFC";
inline const std::string kBold = "\xFF\xFB";
inline const std::string kBlink = "\xFF\xFA";
inline const std::string kEmphasis = "\xFF\xF9";
inline const std::string kAccent = "\xFF\xF8";
inline const std::string kAccentBack = "\xFF\xF7";
// The characters TranslateMarkup replaces, and the code of each (two
// characters per markup character, in the same order).
inline const std::string kChars = "[]{}|~`\xAF";
inline const std::string kCodes =
    "\xFF\xFE\xFF\xFE\xFF\xFA\xFF\xFA\xFF\xFB\xFF\xF9\xFF\xF8\xFF\xF7";
}  // namespace markup

// Keys in the PC form.
namespace key {
inline std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline const std::string kF1 = Ext(59), kF2 = Ext(60), kF3 = Ext(61), kF4 = Ext(62), kF5 = Ext(63),
                         kF6 = Ext(64), kF7 = Ext(65), kF8 = Ext(66), kF9 = Ext(67), kF10 = Ext(68),
                         kF11 = Ext(133), kF12 = Ext(134);
inline const std::string kEnter = "\r", kEsc = "\x1b", kEscape2 = "\x1b";
inline const std::string kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77);
inline const std::string kPgUp = Ext(73), kPgDn = Ext(81), kHome = Ext(71), kEnd = Ext(79);
inline const std::string kIns = Ext(82), kDel = Ext(83);
inline const std::string kBackspace = "\x08", kTab = "\t", kShiftTab = Ext(15);
inline const std::string kCtrlR = "\x12", kCtrlK = "\x0b", kCtrlRightBracket = "\x1d";
inline const std::string kCtrlC = "\x03", kCtrlV = "\x16", kLineFeed = "\n";
inline const std::string kCtrlLeft = Ext(115), kCtrlRight = Ext(116), kCtrlUp = Ext(141),
                         kCtrlDown = Ext(145);
inline const std::string kCtrlPgUp = Ext(132), kCtrlPgDn = Ext(118), kCtrlHome = Ext(119),
                         kCtrlEnd = Ext(117);
inline const std::string kCtrlBackspace = "\x7f", kCtrlDel = Ext(147), kCtrlIns = Ext(146),
                         kAltBackspace = Ext(14);
}  // namespace key

// Display names of keys, with markup.
namespace keyname {
inline const std::string kAnyOtherKey =
    markup::kHighlightOn + "Any Other Key" + markup::kHighlightOff;
inline const std::string kQuit = markup::kHighlightOn + "<ESC>" + markup::kHighlightOff;
inline const std::string kContinue = markup::kHighlightOn + "<\x11\xD9>" + markup::kHighlightOff;
}  // namespace keyname

}  // namespace hv
