#include "platform/key_decoder.h"

#include <cstdint>

#include "platform/cp437.h"

namespace hv {
namespace {

constexpr char32_t kEsc = 0x1b;

std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Modifiers as xterm counts them: its parameter is 1 + the sum of these.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// The cursor and editing keys, and Shift-Tab: their plain, Ctrl and Alt
// scan codes (0: the PC keyboard has no such key).
enum Pad { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kBackTab, kNoPad };
constexpr int kPadScan[kNoPad][3] = {{72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157},
                                     {71, 119, 151}, {79, 117, 159}, {73, 132, 153}, {81, 118, 161},
                                     {82, 146, 162}, {83, 147, 163}, {15, 0, 0}};

// Scan codes of F1 and of F11, plain and with Shift, Ctrl and Alt; F2 to
// F10 and F12 follow them.
constexpr int kFirstF[4] = {59, 84, 94, 104};
constexpr int kF11[4] = {133, 135, 137, 139};

// Alt with a letter: the PC scan codes of the letter keys.
constexpr unsigned char kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// A key that is not a character: a cursor or editing key, or function key
// 1 to 12, with its modifiers.
struct Named {
  Pad pad = kNoPad;
  int function = 0;
  int mods = 0;
};

std::string PcOf(const Named& k) {
  if (k.function >= 1 && k.function <= 12) {
    int variant = 0;
    switch (k.mods) {
      case 0:
        break;
      case kShift:
        variant = 1;
        break;
      case kCtrl:
        variant = 2;
        break;
      case kAlt:
        variant = 3;
        break;
      default:
        return {};
    }
    const int f = k.function;
    return Ext(f <= 10 ? kFirstF[variant] + f - 1 : kF11[variant] + f - 11);
  }
  if (k.pad == kNoPad) return {};
  // Shift changes nothing on the PC's cursor keys.
  const int mods = k.mods & ~kShift;
  const int column = mods == 0 ? 0 : mods == kCtrl ? 1 : mods == kAlt ? 2 : -1;
  if (column < 0 || kPadScan[k.pad][column] == 0) return {};
  return Ext(kPadScan[k.pad][column]);
}

// Function key n as terminfo numbers them: 1-12 plain, 13-24 with Shift,
// 25-36 with Ctrl, 49-60 with Alt.
std::string FunctionKey(int n) {
  static constexpr int kGroupMods[5] = {0, kShift, kCtrl, -1, kAlt};
  if (n < 1 || n > 60 || kGroupMods[(n - 1) / 12] < 0) return {};
  return PcOf({kNoPad, (n - 1) % 12 + 1, kGroupMods[(n - 1) / 12]});
}

// A character with modifiers, as xterm's modifyOtherKeys and the "CSI u"
// form report it.
std::string CharWithMods(char32_t c, int mods) {
  if ((mods & ~kShift) == 0) return PcKeyFromChar(c);
  if (mods == kAlt) return PcAltKey(c);
  if (mods == kCtrl) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      return std::string(1, static_cast<char>(c & 0x1f));
    if (c == 127 || c == 8) return "\x7f";  // Ctrl-Backspace
  }
  return {};
}

// The tilde keys of xterm, the Linux console, rxvt and PuTTY: ESC [ n ~.
Named TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return {kHome};
    case 2:
      return {kIns};
    case 3:
      return {kDel};
    case 4:
    case 8:
      return {kEnd};
    case 5:
      return {kPgUp};
    case 6:
      return {kPgDn};
    default:
      break;
  }
  if (n >= 11 && n <= 15) return {kNoPad, n - 10};
  if (n >= 17 && n <= 21) return {kNoPad, n - 11};
  if (n == 23 || n == 24) return {kNoPad, n - 12};
  // Shift-F3 to Shift-F10 of rxvt and the Linux console (their Shift-F1
  // and Shift-F2 are F11 and F12).
  static constexpr int kShifted[10] = {3, 4, 0, 5, 6, 0, 7, 8, 9, 10};  // from 25 on
  if (n >= 25 && n <= 34 && kShifted[n - 25] != 0) return {kNoPad, kShifted[n - 25], kShift};
  return {};
}

Named LetterKey(char32_t final) {
  switch (final) {
    case 'A':
      return {kUp};
    case 'B':
      return {kDown};
    case 'C':
      return {kRight};
    case 'D':
      return {kLeft};
    case 'H':
      return {kHome};
    case 'F':
      return {kEnd};
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return {kNoPad, static_cast<int>(final - 'P') + 1};
    default:
      return {};
  }
}

bool IsParameter(char32_t c) { return c >= 0x30 && c <= 0x3f; }
bool IsIntermediate(char32_t c) { return c >= 0x20 && c <= 0x2f; }
bool IsFinal(char32_t c) { return c >= 0x40 && c <= 0x7e; }

// A CSI or SS3 sequence at the start of the input (ESC [ or ESC O).
struct Sequence {
  size_t length = 0;  // 0: not complete yet
  Named named;
  std::string text;  // for keys that are characters (keypad, Enter)
};

constexpr size_t kLongest = 32;  // longer is no key: taken and dropped

// Reads the numbers of a parameter text "1;5"; false for the private ones
// ("<", "=", ">", "?": mouse and other reports).
bool Numbers(std::u32string_view text, int (&n)[3], int& count) {
  count = 0;
  n[0] = n[1] = n[2] = 0;
  if (text.empty()) return true;
  count = 1;
  for (char32_t c : text) {
    if (c == ';') {
      if (count == 3) return false;
      ++count;
    } else if (c >= '0' && c <= '9') {
      int& v = n[count - 1];
      if (v < 100000) v = v * 10 + static_cast<int>(c - '0');
    } else {
      return false;
    }
  }
  return true;
}

int ModsOf(int parameter) { return parameter > 1 ? parameter - 1 : 0; }

Sequence ReadCsi(std::u32string_view in) {
  Sequence s;
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (in.size() >= 3 && in[2] == '[') {
    if (in.size() < 4) return s;
    s.length = 4;
    if (in[3] >= 'A' && in[3] <= 'E') s.named = {kNoPad, static_cast<int>(in[3] - 'A') + 1};
    return s;
  }
  size_t i = 2;
  while (i < in.size() && i < kLongest && IsParameter(in[i])) ++i;
  const std::u32string_view parameters = in.substr(2, i - 2);
  // rxvt ends its keys with Shift in "$", which would be an intermediate.
  while (i < in.size() && i < kLongest && IsIntermediate(in[i]) && in[i] != '$') ++i;
  if (i >= in.size()) return s;
  s.length = i + 1;
  if (!IsFinal(in[i]) && in[i] != '$') {  // broken off, or too long: drop what came
    s.length = i;
    return s;
  }
  const char32_t final = in[i];
  int n[3];
  int count = 0;
  if (i != 2 + parameters.size() || !Numbers(parameters, n, count)) return s;
  switch (final) {
    case '~':
    case '^':                          // rxvt: with Ctrl
    case '$':                          // with Shift
    case '@':                          // with Ctrl and Shift
      if (n[0] == 27 && count == 3) {  // xterm's modifyOtherKeys
        s.text = CharWithMods(static_cast<char32_t>(n[2]), ModsOf(n[1]));
        return s;
      }
      s.named = TildeKey(n[0]);
      s.named.mods |= count >= 2 ? ModsOf(n[1]) : 0;
      if (final == '^' || final == '@') s.named.mods |= kCtrl;
      if (final == '$' || final == '@') s.named.mods |= kShift;
      return s;
    case 'Z':
      s.named = {kBackTab};
      return s;
    case 'a':  // rxvt: Shift with the arrows
    case 'b':
    case 'c':
    case 'd':
      s.named = LetterKey(final - 'a' + 'A');
      return s;
    case 'u':
      s.text = CharWithMods(static_cast<char32_t>(n[0]), count >= 2 ? ModsOf(n[1]) : 0);
      return s;
    default:
      s.named = LetterKey(final);
      s.named.mods = count >= 2 ? ModsOf(n[1]) : 0;
      return s;
  }
}

Sequence ReadSs3(std::u32string_view in) {
  Sequence s;
  size_t i = 2;
  int mods = 0;
  while (i < in.size() && i < kLongest && IsParameter(in[i])) {
    if (in[i] >= '0' && in[i] <= '9') mods = ModsOf(static_cast<int>(in[i] - '0'));
    ++i;
  }
  if (i >= in.size()) return s;
  s.length = i + 1;
  if (!IsFinal(in[i])) {
    s.length = i;
    return s;
  }
  const char32_t final = in[i];
  // The application keypad, and rxvt's Ctrl with the arrows.
  static constexpr std::u32string_view kKeypad = U"*+,-./0123456789";
  if (final >= 'j' && final <= 'y') {
    s.text = std::string(1, static_cast<char>(kKeypad[final - 'j']));
  } else if (final == 'M') {
    s.text = "\r";
  } else if (final == 'X') {
    s.text = "=";
  } else if (final >= 'a' && final <= 'd') {
    s.named = LetterKey(final - 'a' + 'A');
    s.named.mods = kCtrl;
  } else {
    s.named = LetterKey(final);
    s.named.mods = mods;
  }
  return s;
}

Sequence ReadSequence(std::u32string_view in) { return in[1] == '[' ? ReadCsi(in) : ReadSs3(in); }

std::string KeyOf(const Sequence& s) { return s.text.empty() ? PcOf(s.named) : s.text; }

bool StartsSequence(std::u32string_view in, size_t at) {
  return in.size() > at + 1 && in[at] == kEsc && (in[at + 1] == '[' || in[at + 1] == 'O');
}

}  // namespace

void KeyDecoder::AddTerminfoKey(std::string_view capability, std::string_view sequence) {
  std::string key = PcKeyOfCapability(capability);
  if (key.empty() || sequence.empty()) return;
  // Only sequences that start with Esc, so that no typed character changes
  // its meaning; Backspace is the one key a terminal sends as one.
  if (sequence[0] != '\x1b' && !(capability == "kbs" && sequence.size() == 1)) return;
  std::u32string chars;
  for (char c : sequence) chars.push_back(static_cast<unsigned char>(c));
  described_.emplace_back(std::move(chars), std::move(key));
}

const std::string* KeyDecoder::Described(std::u32string_view sequence) const {
  for (const auto& [chars, key] : described_) {
    if (chars == sequence) return &key;
  }
  return nullptr;
}

bool KeyDecoder::BeginsDescribed(std::u32string_view input) const {
  for (const auto& entry : described_) {
    const std::u32string& chars = entry.first;
    if (chars.size() > input.size() && chars.compare(0, input.size(), input) == 0) return true;
  }
  return false;
}

size_t KeyDecoder::Decode(std::u32string_view input, bool more, std::string& key) const {
  key.clear();
  if (input.empty()) return 0;
  if (input[0] == kEsc) return DecodeEscape(input, more, key);
  if (const std::string* k = Described(input.substr(0, 1))) {
    key = *k;
    return 1;
  }
  key = PcKeyFromChar(input[0]);
  return 1;
}

size_t KeyDecoder::DecodeEscape(std::u32string_view input, bool more, std::string& key) const {
  if (input.size() == 1) {
    if (more) return 0;
    key = "\x1b";
    return 1;
  }
  if (StartsSequence(input, 0)) {
    const Sequence s = ReadSequence(input);
    if (s.length == 0) {
      if (more) return 0;
      if (input.size() == 2) {  // ESC O alone is Alt-O
        key = PcAltKey(input[1]);
        return 2;
      }
      return input.size();  // broken off: nothing
    }
    key = KeyOf(s);
    if (key.empty()) {
      if (const std::string* k = Described(input.substr(0, s.length))) key = *k;
    }
    return s.length;
  }
  // The terminal's own sequences of another shape.
  for (const auto& [chars, k] : described_) {
    if (chars.size() > 1 && input.substr(0, chars.size()) == chars) {
      key = k;
      return chars.size();
    }
  }
  if (more && BeginsDescribed(input)) return 0;
  if (input[1] == kEsc) {
    // Esc before a sequence: the key with Alt (rxvt, and xterm's
    // metaSendsEscape). Otherwise the first Esc is the Esc key.
    if (input.size() == 2 && more) return 0;
    if (StartsSequence(input, 1)) {
      const Sequence s = ReadSequence(input.substr(1));
      if (s.length == 0) {
        if (more) return 0;
        return input.size();
      }
      if (s.text.empty()) {
        Named alt = s.named;
        alt.mods |= kAlt;
        key = PcOf(alt);
      }
      return 1 + s.length;
    }
    key = "\x1b";
    return 1;
  }
  key = PcAltKey(input[1]);
  if (!key.empty()) return 2;
  key = "\x1b";  // Esc, then the character on its own
  return 1;
}

std::string PcKeyOfCapability(std::string_view capability) {
  struct Plain {
    const char* name;
    Pad pad;
  };
  static constexpr Plain kPlain[] = {
      {"kcuu1", kUp},
      {"kcud1", kDown},
      {"kcub1", kLeft},
      {"kcuf1", kRight},
      {"khome", kHome},
      {"kend", kEnd},
      {"kpp", kPgUp},
      {"knp", kPgDn},
      {"kich1", kIns},
      {"kdch1", kDel},
      {"kcbt", kBackTab},
      // With Shift, which the PC's cursor keys do not tell apart.
      {"kri", kUp},
      {"kind", kDown},
      {"kLFT", kLeft},
      {"kRIT", kRight},
      {"kHOM", kHome},
      {"kEND", kEnd},
      {"kPRV", kPgUp},
      {"kNXT", kPgDn},
      {"kIC", kIns},
      {"kDC", kDel},
  };
  for (const Plain& p : kPlain) {
    if (capability == p.name) return PcOf({p.pad});
  }
  if (capability == "kbs") return "\x08";
  if (capability == "kent") return "\r";
  if (capability.size() >= 3 && capability.substr(0, 2) == "kf") {
    int n = 0;
    for (char c : capability.substr(2)) {
      if (c < '0' || c > '9' || n > 60) return {};
      n = n * 10 + (c - '0');
    }
    return FunctionKey(n);
  }
  // xterm's extended names: the stem of a shifted key and the modifier.
  static constexpr Plain kStems[] = {
      {"kUP", kUp},   {"kDN", kDown},  {"kLFT", kLeft}, {"kRIT", kRight}, {"kHOM", kHome},
      {"kEND", kEnd}, {"kPRV", kPgUp}, {"kNXT", kPgDn}, {"kIC", kIns},    {"kDC", kDel}};
  const char digit = capability.empty() ? 0 : capability.back();
  if (digit < '2' || digit > '8') return {};
  for (const Plain& p : kStems) {
    if (capability.substr(0, capability.size() - 1) == p.name) return PcOf({p.pad, 0, digit - '1'});
  }
  return {};
}

std::vector<std::string> KeyCapabilities() {
  std::vector<std::string> names = {"kcuu1", "kcud1", "kcub1", "kcuf1", "khome", "kend",
                                    "kpp",   "knp",   "kich1", "kdch1", "kcbt",  "kri",
                                    "kind",  "kLFT",  "kRIT",  "kHOM",  "kEND",  "kPRV",
                                    "kNXT",  "kIC",   "kDC",   "kbs",   "kent"};
  for (int n = 1; n <= 60; ++n) names.push_back("kf" + std::to_string(n));
  for (const char* stem :
       {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kPRV", "kNXT", "kIC", "kDC"})
    for (char d = '2'; d <= '8'; ++d) names.push_back(std::string(stem) + d);
  return names;
}

std::string PcKeyFromChar(char32_t c) {
  if (c == 127) return "\x08";  // the Backspace key of most terminals
  if (c == 8) return "\x7f";    // Ctrl-Backspace
  if (c < 128) return std::string(1, static_cast<char>(c));
  for (int b = 128; b < 255; ++b) {
    if (Cp437ToUnicode(static_cast<uint8_t>(b)) == c) return std::string(1, static_cast<char>(b));
  }
  return {};
}

std::string PcAltKey(char32_t c) {
  if (c == 127 || c == 8) return Ext(14);  // Alt-Backspace, whichever byte Backspace sends
  if (c >= 'a' && c <= 'z') return Ext(kLetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Ext(kLetterScan[c - 'A']);
  if (c >= '1' && c <= '9') return Ext(120 + static_cast<int>(c - '1'));
  if (c == '0') return Ext(129);
  return {};
}

}  // namespace hv
