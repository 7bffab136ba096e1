// Taking a picture apart into sections and items.
#include "convert/number_picture.h"

#include <string_view>

#include "convert/picture_items.h"
#include "platform/ascii.h"
#include "platform/errors.h"

namespace hv {
namespace {

using namespace picture;

// Compares without regard to case, so lowerWord must be in lower case; at must not exceed
// text.size(), or the unsigned subtraction wraps.
bool MatchesAt(std::string_view text, size_t at, std::string_view lowerWord) {
  if (text.size() - at < lowerWord.size()) return false;
  for (size_t k = 0; k < lowerWord.size(); ++k) {
    if (AsciiLower(text[at + k]) != lowerWord[k]) return false;
  }
  return true;
}

class Compiler {
 public:
  explicit Compiler(CompiledPicture& out) : p_(out) {}

  void Run(std::string_view pic) {
    // Leaves sectionCount at 0, which FormatNumberAppend takes as the general form.
    if (pic.empty()) return;
    Begin();
    // Step may return one past the size, after a closing backslash, so the test must stay "less
    // than".
    size_t i = 0;
    while (i < pic.size()) i = Step(pic, i);
    Finish();
  }

 private:
  using Section = CompiledPicture::Section;
  using Item = CompiledPicture::Item;

  // Needs a Begin first: with sectionCount 0 the index would be -1.
  Section& Sec() { return p_.sections[p_.sectionCount - 1]; }

  // A closing ";" also opens a section, so "0;" has two, the second empty.
  void Begin() {
    if (p_.sectionCount == 3) RaiseError(err::kInvalidArgument);  // a fourth section
    ++p_.sectionCount;
    Sec().first = static_cast<uint32_t>(p_.items.size());
    point_ = exponent_ = date_ = false;
  }

  void Add(uint8_t kind, uint8_t part = 0, size_t offset = 0, size_t length = 0) {
    p_.items.push_back({kind, part, static_cast<uint32_t>(length), static_cast<uint32_t>(offset)});
  }

  void Literal(std::string_view text) {
    if (text.empty()) return;
    const size_t start = p_.literals.size();
    p_.literals.append(text);
    // Neighbouring texts become one item, which MarkPlain relies on when it strips one literal
    // from each end. The comparison with first keeps text from joining an item of the previous
    // section.
    if (!p_.items.empty() && p_.items.size() > Sec().first && p_.items.back().kind == kLiteral &&
        p_.items.back().offset + p_.items.back().length == start) {
      p_.items.back().length = static_cast<uint32_t>(p_.items.back().length + text.size());
    } else {
      Add(kLiteral, 0, start, text.size());
    }
  }

  // Adds the text as written and returns where it starts (for the codes
  // that show letters in the picture's own case).
  size_t Keep(std::string_view text) {
    const size_t start = p_.literals.size();
    p_.literals.append(text);
    return start;
  }

  // Takes the code at i and returns where the next one starts.
  size_t Step(std::string_view pic, size_t i) {
    switch (AsciiLower(pic[i])) {
      case ';':
        Finish();
        Begin();
        return i + 1;
      case '"':
        return Quoted(pic, i);
      case '\\':
        Literal(i + 1 < pic.size() ? pic.substr(i + 1, 1) : pic.substr(i, 1));
        return i + 2;
      case '0':
      case '#':
        Placeholder(pic[i]);
        return i + 1;
      case '.':
        Point();
        return i + 1;
      case ',':
        Comma();
        return i + 1;
      case '%':
        Sec().scale += 2;
        Literal("%");
        return i + 1;
      case 'e':
        return Exponent(pic, i);
      case 'y':
      case 'd':
      case 'm':
      case 'h':
      case 's':
        return Run(pic, i, AsciiLower(pic[i]));
      case 'a':
        return AmPm(pic, i);
      default:
        Literal(pic.substr(i, 1));
        return i + 1;
    }
  }

  // A text in double quotes, shown as it is.
  size_t Quoted(std::string_view pic, size_t i) {
    const size_t close = pic.find('"', i + 1);
    if (close == std::string_view::npos) RaiseError(err::kInvalidArgument);
    Literal(pic.substr(i + 1, close - i - 1));
    return close + 1;
  }

  // A "0" or "#" of the integer, fraction or exponent digits.
  void Placeholder(char c) {
    Section& s = Sec();
    const uint8_t part = exponent_ ? kExponentDigits : point_ ? kFractionDigits : kIntegerDigits;
    int32_t& places = part == kExponentDigits   ? s.expPlaces
                      : part == kFractionDigits ? s.fracPlaces
                                                : s.intPlaces;
    ++places;
    if (part == kFractionDigits && c == '0') s.fracZeros = s.fracPlaces;
    Add(c == '0' ? kZero : kHash, part);
  }

  // The decimal point; a second one, or one in the exponent, is shown.
  void Point() {
    if (point_ || exponent_) {
      Literal(".");
    } else {
      point_ = true;
      Add(kPoint);
    }
  }

  // Grouping, scaling or shown, decided when the section is complete.
  void Comma() {
    const Section& s = Sec();
    if (!exponent_ && s.intPlaces + s.fracPlaces > 0) {
      Add(kSkip, point_ ? kFractionDigits : kIntegerDigits, Keep(","), 1);
    } else {
      Literal(",");
    }
  }

  // "e+" or "e-" after digits starts the exponent; a second one is shown.
  size_t Exponent(std::string_view pic, size_t i) {
    Section& s = Sec();
    const char sign = i + 1 < pic.size() ? pic[i + 1] : '\0';
    if ((sign != '+' && sign != '-') || s.intPlaces + s.fracPlaces == 0) {
      RaiseError(err::kInvalidArgument);
    }
    if (exponent_) {
      Literal(pic.substr(i, 2));
    } else {
      exponent_ = s.exponent = true;
      Add(sign == '+' ? kExpPlus : kExpMinus, 0, Keep(pic.substr(i, 1)), 1);
    }
    return i + 2;
  }

  // "am/pm" or "a/p" make the hours twelve-hour ones; another "a" is shown.
  size_t AmPm(std::string_view pic, size_t i) {
    if (MatchesAt(pic, i, "am/pm")) {
      DateCode(kAmPm, Keep(pic.substr(i, 5)));
      Sec().twelveHour = true;
      return i + 5;
    }
    if (MatchesAt(pic, i, "a/p")) {
      DateCode(kAP, Keep(pic.substr(i, 3)));
      Sec().twelveHour = true;
      return i + 3;
    }
    Literal(pic.substr(i, 1));
    return i + 1;
  }

  void DateCode(uint8_t kind, size_t offset = 0) {
    date_ = true;
    Add(kind, 0, offset);
  }

  // A run of one date letter, taken in the longest codes it holds:
  // "yyyy"/"yy", "d" to "dddd", "m" to "mmmm", "h"/"hh", "s"/"ss".
  size_t Run(std::string_view pic, size_t i, char letter) {
    size_t n = 0;
    while (i + n < pic.size() && AsciiLower(pic[i + n]) == letter) ++n;
    size_t left = n;
    while (left > 0) {
      size_t take = 0;
      switch (letter) {
        case 'y':
          // Also reached by what is left of a longer run: "yyy" gives "yy" and then a single "y",
          // which raises the error, while "yyyyyy" gives yyyy and yy.
          if (left < 2) RaiseError(err::kInvalidArgument);  // a single "y"
          take = left >= 4 ? 4 : 2;
          DateCode(take == 4 ? kYear4 : kYear2);
          break;
        case 'd':
        case 'm': {
          // Longer runs split, so "ddddd" is the day name followed by the day number.
          take = left >= 4 ? 4 : left;
          static constexpr uint8_t kDays[] = {kDay, kDay2, kDayName3, kDayName};
          static constexpr uint8_t kMonths[] = {kMonth, kMonth2, kMonthName3, kMonthName};
          DateCode(letter == 'd' ? kDays[take - 1] : kMonths[take - 1]);
          break;
        }
        default:
          take = left >= 2 ? 2 : 1;
          if (letter == 'h') {
            DateCode(take == 2 ? kHour2 : kHour);
          } else {
            DateCode(take == 2 ? kSecond2 : kSecond);
          }
          break;
      }
      left -= take;
    }
    return i + n;
  }

  void Finish() {
    Section& s = Sec();
    s.count = static_cast<uint32_t>(p_.items.size() - s.first);
    Item* begin = p_.items.data() + s.first;
    Item* end = begin + s.count;
    // A "," before more integer placeholders groups thousands; one after
    // the last placeholder of its part divides by 1000; one between
    // fraction placeholders is shown.
    bool intAfter = false, fracAfter = false;
    // Walking backwards tells each "," whether a placeholder of its own part follows. In "#,##0,"
    // the last comma is met first and sets scale to -3; the other then turns on grouping.
    for (Item* it = end; it != begin;) {
      --it;
      if (it->kind == kZero || it->kind == kHash) {
        if (it->part == kIntegerDigits) intAfter = true;
        if (it->part == kFractionDigits) fracAfter = true;
      } else if (it->kind == kSkip) {
        const bool before = it->part == kIntegerDigits ? intAfter : fracAfter;
        if (!before) {
          // The item stays a kSkip, for which NumberLayout writes nothing.
          s.scale -= 3;
        } else if (it->part == kIntegerDigits) {
          s.grouping = true;
        } else {
          it->kind = kLiteral;
        }
      }
    }
    // "m" and "mm" mean minutes after an hour code or before a seconds code.
    const Item* previous = nullptr;
    // Texts between codes are passed over. In "dd-mm-yyyy hh:mm" the first "mm" stands between day
    // and year and stays a month; the second follows an hour and becomes minutes.
    for (Item* it = begin; it != end; ++it) {
      if (!IsDateCode(it->kind)) continue;
      if (it->kind == kMonth || it->kind == kMonth2) {
        const Item* next = it + 1;
        while (next != end && !IsDateCode(next->kind)) ++next;
        const bool afterHour =
            previous != nullptr && (previous->kind == kHour || previous->kind == kHour2);
        const bool beforeSecond = next != end && (next->kind == kSecond || next->kind == kSecond2);
        if (afterHour || beforeSecond) it->kind = it->kind == kMonth ? kMinute : kMinute2;
      }
      previous = it;
    }
    const bool digits = s.intPlaces + s.fracPlaces + s.expPlaces > 0;
    if (date_) {
      // An unquoted "." sets point_, so "dd.mm.yyyy" is refused; the points there must be quoted
      // or escaped.
      if (digits || point_ || exponent_) RaiseError(err::kInvalidArgument);
      s.kind = kDateSection;
    } else if (digits) {
      s.kind = kNumberSection;
      MarkPlain(s, begin, end);
    } else {
      // A section with just a "." lands here as literal, since a point is an item but not a
      // placeholder.
      s.kind = s.count == 0 ? kEmptySection : kLiteralSection;
    }
  }

  // Marks the number section plain when it is: a literal item, then only
  // placeholders, grouping "," and a point, then a literal item. The bounds
  // keep its whole numbers within 64 bits.
  void MarkPlain(Section& s, const Item* begin, const Item* end) {
    // zeroPlaces has 32 bits, one per integer placeholder, and fracPlaces indexes the table of
    // powers of ten. Within these bounds PlainBody writes at most 61 characters: a sign, 31
    // digits, 10 commas, a point and 18 fraction digits.
    if (s.exponent || s.scale != 0 || s.intPlaces > 31 || s.fracPlaces > 18) return;
    const Item* first = begin;
    const Item* last = end;
    if (first != last && first->kind == kLiteral) ++first;
    if (last != first && (last - 1)->kind == kLiteral) --last;
    uint32_t zeroPlaces = 0;
    bool point = false;
    int right = s.intPlaces;  // integer placeholders from this one on
    for (const Item* it = first; it != last; ++it) {
      if (it->kind == kPoint) {
        point = true;
      } else if ((it->kind == kZero || it->kind == kHash) && it->part == kIntegerDigits) {
        --right;
        // "0#0" sets bits 2 and 0, giving 5; "#,##0" sets bit 0 alone.
        if (it->kind == kZero) zeroPlaces |= uint32_t{1} << right;
      } else if (it->kind != kSkip && !(it->kind == kZero || it->kind == kHash)) {
        // Text among the placeholders, as in "000-000", needs the item-by-item layout. Nothing has
        // been stored yet, so the section keeps its defaults.
        return;
      }
    }
    const Item* items = p_.items.data();
    s.plain = true;
    s.point = point;
    s.zeroPlaces = zeroPlaces;
    // Kept as an index because items may move in memory when later sections add to it.
    s.leadText = first != begin ? static_cast<int32_t>(begin - items) : -1;
    s.trailText = last != end ? static_cast<int32_t>(last - items) : -1;
    // PlainNumberText accepts a section only with this set, as it hands the trailing text back
    // separately.
    s.trailBlanks =
        last == end ||
        std::string_view(p_.literals).substr(last->offset, last->length).find_first_not_of(' ') ==
            std::string_view::npos;
  }

  CompiledPicture& p_;
  // What the current section has shown so far; Begin clears all three.
  bool point_ = false, exponent_ = false, date_ = false;
};

}  // namespace

CompiledPicture CompilePicture(std::string_view picture) {
  CompiledPicture compiled;
  Compiler(compiled).Run(picture);
  return compiled;
}

}  // namespace hv
