/*
 * Works out key codes, account facts and whole bills from a record index and a DemoScale, keeping
 * nothing between calls, so a repeated call gives the same answer. FactsOfInvoice is the main
 * path: it maps the invoice to an account and month, takes class and cycle from FactsOfAccount,
 * has MeteredLine and MakeTier price the gallons, then adds up charges and balance. RateCodeOfLine
 * leads from such a bill back to its rate through RateOf and RateCode.
 */
#include "apps/hvtool/demo/demo_facts.h"

#include <algorithm>

namespace hv::tool {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kServiceCodes[kServices] = {"WA"sv, "SW"sv, "SN"sv, "ST"sv, "IR"sv};
constexpr std::string_view kServiceNames[kServices] = {"Water"sv, "Sewer"sv, "Sanitation"sv,
                                                       "Storm Water"sv, "Irrigation"sv};
// The tables by class share one index, so their entries must stay in step: class 3 is INS,
// Institutional and NONPROFIT, with a charge of 18.00 and 9000 to 45000 gallons.
constexpr std::string_view kClassCodes[kNamedClasses] = {"RES"sv, "COM"sv, "IND"sv,
                                                         "INS"sv, "MUN"sv, "AGR"sv};
constexpr std::string_view kClassNames[kNamedClasses] = {"Residential"sv, "Commercial"sv,
                                                         "Industrial"sv,  "Institutional"sv,
                                                         "Municipal"sv,   "Agricultural"sv};
constexpr std::string_view kCustomerTypes[kNamedClasses] = {
    "RESIDENTIAL"sv, "COMMERCIAL"sv, "INDUSTRIAL"sv, "NONPROFIT"sv, "GOVERNMENT"sv, "FARM"sv};

// Per gallon: water tiers, sewer tiers; the monthly service charge per class.
constexpr double kWaterRates[2] = {0.0062, 0.0078};
constexpr double kSewerRates[2] = {0.0051, 0.0057};
constexpr int64_t kServiceChargeCents[kNamedClasses] = {1250, 2800, 6500, 1800, 0, 2200};
// Typical monthly gallons per class.
constexpr int32_t kUsageLow[kNamedClasses] = {1800, 6000, 40000, 9000, 3000, 12000};
constexpr int32_t kUsageHigh[kNamedClasses] = {9500, 60000, 400000, 45000, 30000, 150000};

Code Prefixed(std::string_view prefix, int64_t n, int digits) {
  Code c;
  AppendText(c, prefix);
  AppendDecimal(c, n, digits);
  return c;
}

// Counts the gallons of usage that fall in the block and prices them. For 5000 gallons the block
// from 3001 gets 5000 - 3001 + 1 = 2000; for 1800 the result is negative and clamps to 0.
Tier MakeTier(int32_t from, int32_t to, int32_t usage, double rate) {
  Tier t{from, to, std::clamp(usage - from + 1, 0, to - from + 1), rate, 0};
  // A block from 0 would count gallon 0 too, 3001 for a full first block, so its usage is set
  // again to at most its upper end.
  if (from == 0) t.usage = std::min(usage, to);
  t.amount = RoundToCents(t.usage * rate);
  return t;
}

LineFacts MeteredLine(int service, int32_t usage, const double (&rates)[2]) {
  LineFacts line;
  line.service = service;
  line.usage = usage;
  line.price = rates[0];
  line.tiers[0] = MakeTier(0, kFirstTierGallons, usage, rates[0]);
  line.tiers[1] = MakeTier(kFirstTierGallons + 1, 9999999, usage, rates[1]);
  line.amount = line.tiers[0].amount + line.tiers[1].amount;
  return line;
}

}  // namespace

Code PropertyId(int64_t p) { return Prefixed("P", p + 1, 7); }
Code CustomerNo(int64_t c) { return Prefixed("C", c + 1, 7); }
// 7919 shares no factor with 100000000, so meters 0 to 99999999 get different numbers. They rise
// up to meter 10939 and wrap at 10940, which gives W00003860.
Code MeterNo(int64_t m) { return Prefixed("W", (m * 7919 + 13370000) % 100000000, 8); }
Code InvoiceNo(int64_t v) { return Prefixed("INV", v + 1, 7); }
Code BatchNo(int64_t b) { return Prefixed("UB", b + 1, 6); }

Code RateCode(int64_t r) {
  Code c;
  AppendText(c, kServiceCodes[r % kServices]);
  const int64_t k = r / kServices;
  if (k < kNamedClasses) {
    AppendText(c, kClassCodes[k]);
  } else {
    AppendBase36(c, k, 4);
  }
  return c;
}

Code RateClassCode(int64_t cls) {
  Code c;
  if (cls < kNamedClasses) {
    AppendText(c, kClassCodes[cls]);
  } else {
    AppendBase36(c, cls, 4);
  }
  return c;
}

std::string_view ServiceCode(int service) { return kServiceCodes[service]; }
std::string_view ServiceName(int service) { return kServiceNames[service]; }
std::string_view ClassName(int cls) { return kClassNames[cls]; }
std::string_view ClassCustomerType(int cls) { return kCustomerTypes[cls]; }

AccountFacts FactsOfAccount(const DemoScale& scale, int64_t a) {
  DemoRandom r(scale.seed, stream::kAccountClass, static_cast<uint64_t>(a));
  AccountFacts f;
  const int64_t pick = r.Below(100);
  f.rateClass = pick < 82 ? 0 : pick < 92 ? 1 : pick < 94 ? 2 : pick < 97 ? 3 : pick < 99 ? 4 : 5;
  f.suffix = r.Percent(12) ? 2 : 1;
  f.cycle = static_cast<int>(a % 12) + 1;
  return f;
}

Code AccountNo(const DemoScale& scale, int64_t a) {
  Code c = Prefixed("", a + 1, 7);
  AppendText(c, "-");
  AppendDecimal(c, FactsOfAccount(scale, a).suffix, 2);
  return c;
}

// Rates lie in groups of five, one group a class: service 1 of class 2 is 1 + 5 * 2 = 11. The
// remainder keeps the index inside a small RATES file.
int64_t RateOf(const DemoScale& scale, int service, int rateClass) {
  return (service + int64_t{kServices} * rateClass) % scale.records;
}

int64_t ClassOfRate(const DemoScale& scale, int64_t r) {
  return (r / kServices) % std::min<int64_t>(kNamedClasses, scale.records);
}

// Rounds up, so 10 records give 3 accounts. The minimum of 1 matters because callers divide by the
// result.
int64_t BilledAccounts(const DemoScale& scale) {
  return std::max<int64_t>(1, (scale.records + 3) / 4);
}

InvoiceFacts FactsOfInvoice(const DemoScale& scale, int64_t v) {
  const int64_t billed = BilledAccounts(scale);
  InvoiceFacts f;
  // With 1000 records 250 accounts are billed, so invoice 505 is account 5, month 2.
  f.account = v % billed;
  f.month = static_cast<int>(v / billed % 4);
  const AccountFacts account = FactsOfAccount(scale, f.account);
  DemoRandom r(scale.seed, stream::kInvoice, static_cast<uint64_t>(v));

  // Cycle 12 bills on day 24, so the day exists in every month. The due date is reached through
  // the day number, which carries the 25 days over a month's end.
  const int32_t billDay = DayOfDate(kAsOfYear, 1 + f.month, 2 * account.cycle);
  f.billDate = DateOfDay(billDay);
  f.dueDate = DateOfDay(billDay + 25);
  f.days = static_cast<int32_t>(r.Between(28, 32));
  const int cls = account.rateClass;
  const auto usage = static_cast<int32_t>(r.Between(kUsageLow[cls], kUsageHigh[cls]) / 10 * 10);
  f.lines[0] = MeteredLine(0, usage, kWaterRates);
  f.lines[1] = MeteredLine(1, usage, kSewerRates);
  f.lines[2].service = 2;
  f.lines[2].amount = Cents(kServiceChargeCents[cls]);
  // Commercial and industrial accounts pay the utility tax on the charges.
  for (LineFacts& line : f.lines) {
    if (cls == 1 || cls == 2)
      line.tax = RoundToCents(static_cast<double>(line.amount) / 10000.0 * 0.04);
    f.charges += line.amount + line.tax;
  }

  const int64_t pick = r.Below(100);
  if (pick < 10) {
    f.previous = 0;
  } else if (pick < 18) {
    f.previous = -Cents(r.Between(500, 4000));  // a credit carried forward
  } else {
    f.previous = Cents(r.Between(1800, pick < 90 ? 22000 : 60000));
  }
  // A zero or credit balance has nothing to pay. Otherwise 85 in 100 pay it all and the rest pay
  // 0.00 to 20.00.
  f.payments = f.previous <= 0 ? 0 : r.Percent(85) ? f.previous : Cents(r.Between(0, 2000));
  const int64_t adjust = r.Below(100);
  f.adjustments = adjust < 5 ? -Cents(r.Between(500, 2500)) : adjust < 9 ? Cents(500) : 0;
  f.due = f.previous - f.payments + f.adjustments + f.charges;
  return f;
}

int64_t LastInvoiceOf(const DemoScale& scale, int64_t a) {
  const int64_t billed = BilledAccounts(scale);
  if (a >= billed) return -1;
  // Counts the later bills that still fit in the file: with 10 records and 3 billed accounts,
  // account 0 ends at invoice 9 but account 1 at invoice 7.
  const int64_t months = std::min<int64_t>(3, (scale.records - 1 - a) / billed);
  return a + billed * months;
}

Code RateCodeOfLine(const DemoScale& scale, const InvoiceFacts& bill, int line) {
  const int cls = FactsOfAccount(scale, bill.account).rateClass;
  return RateCode(RateOf(scale, bill.lines[line].service, cls));
}

int32_t DayBetween(DemoRandom& r, int fromYear, int toYear) {
  return static_cast<int32_t>(r.Between(DayOfDate(fromYear, 1, 1), DayOfDate(toYear, 12, 31)));
}

}  // namespace hv::tool
