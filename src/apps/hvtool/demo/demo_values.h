// The vocabulary of the demo data: names, streets and other word lists of a
// small town's utility billing, dates as the suite stores them (YYYYMMDD in
// a long), amounts in ten-thousandths, and short codes of fixed width.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace hv::tool {

using Words = std::span<const std::string_view>;

Words FirstNames();
Words LastNames();
Words StreetNames();  // "Maple Avenue"...
Words Towns();        // mailing towns near the municipality; the first is its own
Words MeterMakes();
Words MeterSizes();   // "5/8", "3/4", "1"...
Words MeterPlaces();  // where the meter sits
Words PropertyNotes();
Words InvoiceMessages();
Words BusinessNames();

// The municipality and its mailing values.
inline constexpr std::string_view kTown = "Millbrook";
inline constexpr std::string_view kState = "NY";

// Days since 1 January 2000, and back. YYYYMMDD as the suite stores dates.
int32_t DateOfDay(int32_t day);
int32_t DayOfDate(int year, int month, int dayOfMonth);

// The day the demo data is as of (the end of the billing period shown).
inline constexpr int32_t kAsOfYear = 2026, kAsOfMonth = 4, kAsOfDay = 30;

// Whole cents as ten-thousandths of a unit.
constexpr int64_t Cents(int64_t cents) { return cents * 100; }
// An amount rounded to whole cents, in ten-thousandths.
int64_t RoundToCents(double amount);

// A fixed-width code: text of at most 15 characters, no allocation.
struct Code {
  char text[16] = {};
  uint8_t size = 0;
  std::string_view view() const { return {text, size}; }
};

// value in base 36 (0-9 then A-Z, so that codes sort as their values do),
// zero-filled to width digits.
void AppendBase36(Code& code, int64_t value, int width);
void AppendText(Code& code, std::string_view text);
// value in decimal, zero-filled to width digits.
void AppendDecimal(Code& code, int64_t value, int width);

}  // namespace hv::tool
