// The facts that tie the demo files together. Record i of every file is made
// from its index alone, so the files agree wherever they refer to each
// other: account a belongs to customer a and property a and has meter a;
// invoice v bills account v mod the number of billed accounts (a quarter of
// the records, four monthly bills each) and has three lines (water, sewer,
// the service charge) whose amounts, tiers and rates every file that shows
// them computes here; rate codes and rate classes name records of RATES and
// RATECLS. Codes are key values that sort in index order where the key
// allows it.
#pragma once

#include <cstdint>
#include <string_view>

#include "apps/hvtool/demo/demo_random.h"
#include "apps/hvtool/demo/demo_values.h"

namespace hv::tool {

// The size and seed of a demo suite: every data file gets `records` records.
struct DemoScale {
  int64_t records = 1000;
  uint64_t seed = 1;
};

Code PropertyId(int64_t p);     // "P0000001"
Code CustomerNo(int64_t c);     // "C0000001"
Code MeterNo(int64_t m);        // "W" and eight digits, a serial number
Code InvoiceNo(int64_t v);      // "INV0000001"
Code BatchNo(int64_t b);        // "UB000001"
Code RateCode(int64_t r);       // "WARES", "SWCOM"... then the service and four characters
Code RateClassCode(int64_t c);  // "RES", "COM"... then four characters

// Services a rate applies to.
inline constexpr int kServices = 5;
std::string_view ServiceCode(int service);  // "WA", "SW", "SN", "ST", "IR"
std::string_view ServiceName(int service);  // "Water"...

// The named rate classes (RATECLS records 0 to 5).
inline constexpr int kNamedClasses = 6;
std::string_view ClassName(int cls);          // "Residential"...
std::string_view ClassCustomerType(int cls);  // "RESIDENTIAL"...

// An account's own facts.
struct AccountFacts {
  int rateClass = 0;  // 0 to kNamedClasses - 1
  int suffix = 1;     // the occupant number after the dash
  int cycle = 1;      // billing cycle 1 to 12
};
AccountFacts FactsOfAccount(const DemoScale& scale, int64_t a);
Code AccountNo(const DemoScale& scale, int64_t a);  // "0000001-01"

// The rate index of a service for a rate class, a record of RATES.
int64_t RateOf(const DemoScale& scale, int service, int rateClass);
// The rate class a rate belongs to, a record of RATECLS.
int64_t ClassOfRate(const DemoScale& scale, int64_t r);

// Accounts that get bills: a quarter of the records, at least one.
int64_t BilledAccounts(const DemoScale& scale);

inline constexpr int kLinesPerInvoice = 3;
inline constexpr int kMeteredLines = 2;  // lines 0 and 1 have a meter and two tiers
inline constexpr int32_t kFirstTierGallons = 3000;

struct Tier {
  int32_t from = 0, to = 0;  // gallons of the block
  int32_t usage = 0;
  double rate = 0;     // per gallon
  int64_t amount = 0;  // ten-thousandths
};

struct LineFacts {
  int service = 0;
  int32_t usage = 0;   // gallons
  double price = 0;    // per gallon of the first tier
  int64_t amount = 0;  // ten-thousandths
  int64_t tax = 0;
  Tier tiers[2];
};

struct InvoiceFacts {
  int64_t account = 0;
  int month = 0;  // 0: the oldest of the four bills
  int32_t billDate = 0, dueDate = 0;
  int32_t days = 30;  // days of the period billed
  LineFacts lines[kLinesPerInvoice];
  int64_t previous = 0, payments = 0, adjustments = 0, charges = 0, due = 0;
  float penaltyRate = 1.5f;
};
InvoiceFacts FactsOfInvoice(const DemoScale& scale, int64_t v);

// The last bill of account a, or -1 when the account gets none.
int64_t LastInvoiceOf(const DemoScale& scale, int64_t a);

// The rate code a line of an invoice is billed by.
Code RateCodeOfLine(const DemoScale& scale, const InvoiceFacts& bill, int line);

// A day (a day number, see DayOfDate) from 1 January of fromYear to
// 31 December of toYear.
int32_t DayBetween(DemoRandom& r, int fromYear, int toYear);

}  // namespace hv::tool
