#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace hv {
namespace {

std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

std::u32string Chars(std::string_view bytes) {
  std::u32string s;
  for (char c : bytes) s.push_back(static_cast<unsigned char>(c));
  return s;
}

// What the decoder makes of a complete input: the key and how many
// characters it took.
struct Decoded {
  std::string key;
  size_t used;
};
Decoded DecodeAll(const KeyDecoder& d, std::string_view bytes) {
  Decoded r;
  r.used = d.Decode(Chars(bytes), false, r.key);
  return r;
}

const std::string kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77);
const std::string kHome = Ext(71), kEnd = Ext(79), kPgUp = Ext(73), kPgDn = Ext(81);
const std::string kIns = Ext(82), kDel = Ext(83);
std::string F(int n) { return Ext(n <= 10 ? 58 + n : 122 + n); }

struct Case {
  const char* terminal;
  const char* sequence;
  std::string key;
};

// Every form of the program's keys the common terminals send.
const Case kCases[] = {
    // xterm and those that follow it (GNOME, KDE), normal and application mode.
    {"xterm", "\x1b[A", kUp},
    {"xterm", "\x1b[B", kDown},
    {"xterm", "\x1b[C", kRight},
    {"xterm", "\x1b[D", kLeft},
    {"xterm", "\x1bOA", kUp},
    {"xterm", "\x1bOD", kLeft},
    {"xterm", "\x1b[H", kHome},
    {"xterm", "\x1b[F", kEnd},
    {"xterm", "\x1bOH", kHome},
    {"xterm", "\x1bOF", kEnd},
    {"xterm", "\x1b[2~", kIns},
    {"xterm", "\x1b[3~", kDel},
    {"xterm", "\x1b[5~", kPgUp},
    {"xterm", "\x1b[6~", kPgDn},
    {"xterm", "\x1bOP", F(1)},
    {"xterm", "\x1bOQ", F(2)},
    {"xterm", "\x1bOR", F(3)},
    {"xterm", "\x1bOS", F(4)},
    {"xterm", "\x1b[15~", F(5)},
    {"xterm", "\x1b[17~", F(6)},
    {"xterm", "\x1b[18~", F(7)},
    {"xterm", "\x1b[19~", F(8)},
    {"xterm", "\x1b[20~", F(9)},
    {"xterm", "\x1b[21~", F(10)},
    {"xterm", "\x1b[23~", F(11)},
    {"xterm", "\x1b[24~", F(12)},
    {"xterm", "\x1b[Z", Ext(15)},
    // xterm's modifiers: 2 Shift, 3 Alt, 5 Ctrl.
    {"xterm", "\x1b[1;5D", Ext(115)},
    {"xterm", "\x1b[1;5C", Ext(116)},
    {"xterm", "\x1b[1;5A", Ext(141)},
    {"xterm", "\x1b[1;5B", Ext(145)},
    {"xterm", "\x1b[1;5H", Ext(119)},
    {"xterm", "\x1b[1;5F", Ext(117)},
    {"xterm", "\x1b[5;5~", Ext(132)},
    {"xterm", "\x1b[6;5~", Ext(118)},
    {"xterm", "\x1b[2;5~", Ext(146)},
    {"xterm", "\x1b[3;5~", Ext(147)},
    {"xterm", "\x1b[1;3A", Ext(152)},
    {"xterm", "\x1b[1;3F", Ext(159)},
    {"xterm", "\x1b[3;3~", Ext(163)},
    {"xterm", "\x1b[1;2D", kLeft},
    {"xterm", "\x1b[1;2H", kHome},
    {"xterm", "\x1b[1;2P", Ext(84)},
    {"xterm", "\x1b[1;5P", Ext(94)},
    {"xterm", "\x1b[1;3P", Ext(104)},
    {"xterm", "\x1b[15;2~", Ext(88)},
    {"xterm", "\x1b[21;5~", Ext(103)},
    {"xterm", "\x1b[24;3~", Ext(140)},
    {"xterm", "\x1b[23;2~", Ext(135)},
    {"xterm", "\x1b[1;6D", Ext(115)},  // Shift-Ctrl-Left: Ctrl-Left
    {"xterm", "\x1b[1;7D", ""},        // Ctrl-Alt-Left: none on the PC
    {"xterm", "\x1b[1;6P", ""},        // Shift-Ctrl-F1: none
    {"old xterm", "\x1bO2P", Ext(84)},
    {"old xterm", "\x1bO5A", Ext(141)},
    {"xterm", "\x1b[27;3;120~", Ext(45)},  // modifyOtherKeys: Alt-x
    {"xterm", "\x1b[27;3;127~", Ext(14)},  // Alt-Backspace
    {"xterm", "\x1b[120;3u", Ext(45)},     // the CSI u form
    {"xterm", "\x1b[127;3u", Ext(14)},
    // tmux and screen.
    {"tmux", "\x1b[1~", kHome},
    {"tmux", "\x1b[4~", kEnd},
    {"screen", "\x1bOP", F(1)},
    {"screen", "\x1b[15~", F(5)},
    // The Linux console.
    {"linux", "\x1b[[A", F(1)},
    {"linux", "\x1b[[B", F(2)},
    {"linux", "\x1b[[C", F(3)},
    {"linux", "\x1b[[D", F(4)},
    {"linux", "\x1b[[E", F(5)},
    {"linux", "\x1b[17~", F(6)},
    {"linux", "\x1b[1~", kHome},
    {"linux", "\x1b[4~", kEnd},
    {"linux", "\x1b[25~", Ext(86)},  // Shift-F3
    {"linux", "\x1b[34~", Ext(93)},  // Shift-F10
    {"linux", "\x1b[G", ""},         // keypad 5
    // rxvt.
    {"rxvt", "\x1b[7~", kHome},
    {"rxvt", "\x1b[8~", kEnd},
    {"rxvt", "\x1b[11~", F(1)},
    {"rxvt", "\x1b[12~", F(2)},
    {"rxvt", "\x1b[13~", F(3)},
    {"rxvt", "\x1b[14~", F(4)},
    {"rxvt", "\x1b[a", kUp},
    {"rxvt", "\x1b[d", kLeft},
    {"rxvt", "\x1bOa", Ext(141)},
    {"rxvt", "\x1bOd", Ext(115)},
    {"rxvt", "\x1bOc", Ext(116)},
    {"rxvt", "\x1b[7^", Ext(119)},
    {"rxvt", "\x1b[8^", Ext(117)},
    {"rxvt", "\x1b[3^", Ext(147)},
    {"rxvt", "\x1b[2^", Ext(146)},
    {"rxvt", "\x1b[5^", Ext(132)},
    {"rxvt", "\x1b[11^", Ext(94)},
    {"rxvt", "\x1b[24^", Ext(138)},
    {"rxvt", "\x1b[23$", Ext(135)},
    {"rxvt", "\x1b[2$", kIns},
    {"rxvt", "\x1b\x1b[A", Ext(152)},  // Alt as a second Esc
    {"rxvt", "\x1b\x1b[8~", Ext(159)},
    {"rxvt", "\x1b\x1bOP", Ext(104)},
    {"rxvt", "\x1b[11@", ""},  // Ctrl-Shift-F1: none
    // PuTTY.
    {"putty", "\x1b[1~", kHome},
    {"putty", "\x1b[4~", kEnd},
    {"putty", "\x1b[11~", F(1)},
    {"putty", "\x1bOA", kUp},
    // The application keypad.
    {"keypad", "\x1bOM", "\r"},
    {"keypad", "\x1bOp", "0"},
    {"keypad", "\x1bOy", "9"},
    {"keypad", "\x1bOk", "+"},
    {"keypad", "\x1bOo", "/"},
    // Alt: Esc before a character.
    {"any", "\x1b\x7f", Ext(14)},  // Alt-Backspace, Backspace sending DEL
    {"any", "\x1b\x08", Ext(14)},  // and sending BS
    {"any", "\x1bx", Ext(45)},
    {"any", "\x1bQ", Ext(16)},
    {"any",
     "\x1b"
     "1",
     Ext(120)},
    {"any",
     "\x1b"
     "0",
     Ext(129)},
    {"any", "\x1bO", Ext(24)},  // Alt-O alone, not the start of a sequence
    // Characters.
    {"any", "a", "a"},
    {"any", "\x7f", "\x08"},
    {"any", "\x08", "\x7f"},
    {"any", "\r", "\r"},
    {"any", "\x03", "\x03"},
    {"any", "\x1b", "\x1b"},
    // Sequences with no PC form are taken whole and give nothing.
    {"any", "\x1b[200~", ""},
    {"any", "\x1b[?1;2c", ""},
    {"any", "\x1b[<0;3;4M", ""},
    {"any", "\x1b[I", ""},
    {"any", "\x1bOz", ""},
    {"any", "\x1b[99~", ""},
};

TEST(KeyDecoder, TableOfTerminalSequences) {
  const KeyDecoder d;
  for (const Case& c : kCases) {
    const std::string_view sequence = c.sequence;
    const Decoded r = DecodeAll(d, sequence);
    EXPECT_EQ(r.key, c.key) << c.terminal << " " << testing::PrintToString(c.sequence);
    EXPECT_EQ(r.used, sequence.size()) << c.terminal << " " << testing::PrintToString(c.sequence);
    // Every part of a sequence of more than one character waits for the rest.
    std::string key = "x";
    for (size_t n = 1; n < sequence.size(); ++n) {
      if (c.key == "\x1b") break;
      const std::u32string part = Chars(sequence.substr(0, n));
      const size_t used = d.Decode(part, true, key);
      if (sequence[0] == '\x1b' && sequence.size() > 1 && sequence[1] != '[' &&
          sequence[1] != 'O' && sequence[1] != '\x1b')
        break;  // Esc and a character: nothing to wait for after the Esc
      EXPECT_EQ(used, 0u) << c.terminal << " " << testing::PrintToString(c.sequence) << " part "
                          << n;
    }
  }
}

TEST(KeyDecoder, AKeyTakesOnlyItsOwnCharacters) {
  const KeyDecoder d;
  std::string key;
  // Esc and a character with no Alt form: the Esc, then the character.
  EXPECT_EQ(d.Decode(U"\x1b-", true, key), 1u);
  EXPECT_EQ(key, "\x1b");
  // Two Escs: the first is a key of its own.
  EXPECT_EQ(d.Decode(U"\x1b\x1b", false, key), 1u);
  EXPECT_EQ(key, "\x1b");
  EXPECT_EQ(d.Decode(U"\x1b\x1bx", true, key), 1u);
  EXPECT_EQ(key, "\x1b");
  // A sequence and what was typed after it.
  EXPECT_EQ(d.Decode(U"\x1b[4~ab", true, key), 4u);
  EXPECT_EQ(key, Ext(79));
  EXPECT_EQ(d.Decode(U"ab", true, key), 1u);
  EXPECT_EQ(key, "a");
  // A sequence broken off by a control character: dropped up to it.
  EXPECT_EQ(d.Decode(U"\x1b[1\r", true, key), 3u);
  EXPECT_EQ(key, "");
  // One that never ends: dropped after 32 characters.
  const std::u32string endless = U"\x1b[" + std::u32string(40, U'1');
  EXPECT_EQ(d.Decode(endless, true, key), 32u);
  EXPECT_EQ(key, "");
  // One that stopped coming: dropped.
  EXPECT_EQ(d.Decode(U"\x1b[1;", false, key), 4u);
  EXPECT_EQ(key, "");
  // Characters beyond ASCII, in code page 437.
  EXPECT_EQ(d.Decode(U"\u00e9", true, key), 1u);
  EXPECT_EQ(key, "\x82");
}

// A terminal described by terminfo with sequences of its own.
TEST(KeyDecoder, TheTerminalsOwnSequencesFromItsDescription) {
  KeyDecoder d;
  d.AddTerminfoKey("kf1", "\x1b[91~");  // unknown to the built-in forms
  d.AddTerminfoKey("khome",
                   "\x1b"
                   "5h");  // of another shape altogether
  d.AddTerminfoKey("kLFT5", "\x1b[99;9z");
  d.AddTerminfoKey("kf13", "\x1b[25~");  // known: keeps its meaning (Shift-F3)
  d.AddTerminfoKey("kcuu1", "\x1bOA");   // known, the same meaning
  d.AddTerminfoKey("kbs", "\x08");       // Backspace sends BS
  d.AddTerminfoKey("kcub1", "\x08");     // not from Esc: ignored
  d.AddTerminfoKey("kmous", "\x1b[M");   // no PC form: ignored
  EXPECT_EQ(DecodeAll(d, "\x1b[91~").key, F(1));
  EXPECT_EQ(DecodeAll(d,
                      "\x1b"
                      "5h")
                .key,
            kHome);
  EXPECT_EQ(DecodeAll(d,
                      "\x1b"
                      "5h")
                .used,
            3u);
  EXPECT_EQ(DecodeAll(d, "\x1b[99;9z").key, Ext(115));
  EXPECT_EQ(DecodeAll(d, "\x1b[25~").key, Ext(86));
  EXPECT_EQ(DecodeAll(d, "\x1bOA").key, kUp);
  EXPECT_EQ(DecodeAll(d, "\x08").key, "\x08");
  EXPECT_EQ(DecodeAll(d, "\x1b\x08").key, Ext(14));
  EXPECT_EQ(DecodeAll(d, "\x7f").key, "\x08");
  std::string key;
  EXPECT_EQ(d.Decode(U"\x1b"
                     "5",
                     true, key),
            0u);  // the start of its Home
  EXPECT_EQ(d.Decode(U"\x1b"
                     "5",
                     false, key),
            2u);  // Alt-5 when nothing follows
  EXPECT_EQ(key, Ext(124));
}

TEST(KeyDecoder, CapabilitiesInThePcForm) {
  struct Cap {
    const char* name;
    std::string key;
  };
  const Cap caps[] = {
      {"kf1", F(1)},       {"kf9", F(9)},       {"kf10", F(10)},     {"kf11", Ext(133)},
      {"kf12", Ext(134)},  {"kf13", Ext(84)},   {"kf24", Ext(136)},  {"kf25", Ext(94)},
      {"kf49", Ext(104)},  {"kf60", Ext(140)},  {"kf40", ""},        {"kf61", ""},
      {"kcuu1", kUp},      {"kcud1", kDown},    {"kcub1", kLeft},    {"kcuf1", kRight},
      {"kpp", kPgUp},      {"knp", kPgDn},      {"khome", kHome},    {"kend", kEnd},
      {"kich1", kIns},     {"kdch1", kDel},     {"kcbt", Ext(15)},   {"kbs", "\x08"},
      {"kent", "\r"},      {"kLFT", kLeft},     {"kDC", kDel},       {"kri", kUp},
      {"kLFT5", Ext(115)}, {"kRIT5", Ext(116)}, {"kUP5", Ext(141)},  {"kDN5", Ext(145)},
      {"kPRV5", Ext(132)}, {"kNXT5", Ext(118)}, {"kHOM5", Ext(119)}, {"kEND5", Ext(117)},
      {"kDC5", Ext(147)},  {"kIC5", Ext(146)},  {"kUP3", Ext(152)},  {"kLFT6", Ext(115)},
      {"kLFT7", ""},       {"kUP", ""},         {"kmous", ""},       {"kf", ""},
  };
  for (const Cap& c : caps) EXPECT_EQ(PcKeyOfCapability(c.name), c.key) << c.name;
  for (const std::string& name : KeyCapabilities()) {
    if (name.rfind("kf", 0) == 0 && std::stoi(name.substr(2)) > 36 &&
        std::stoi(name.substr(2)) < 49)
      continue;
    if (name.back() == '4' || name.back() == '7' || name.back() == '8') continue;
    EXPECT_NE(PcKeyOfCapability(name), "") << name;
  }
}

TEST(KeyDecoder, TypedCharactersAndAltCombinations) {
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
  EXPECT_EQ(PcAltKey(8), Ext(14));
  EXPECT_EQ(PcAltKey('-'), "");
}

}  // namespace
}  // namespace hv
