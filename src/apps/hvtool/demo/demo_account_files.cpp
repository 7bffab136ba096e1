// Record makers of the account files: ACCOUNTS, ACNTRATE and METERS.
#include "apps/hvtool/demo/demo_files.h"
#include "apps/hvtool/demo/demo_random.h"

namespace hv::tool {
namespace {

using namespace std::string_view_literals;

// Fills an ACCOUNTS record from its number. The generator is started from the seed, the stream and
// that number, so a record does not depend on which others were made before it. Within a record
// the draws are taken in sequence: adding, dropping or moving one changes the values drawn after
// it.
class AccountMaker : public RecordMaker {
 public:
  // Fields are looked up by name once here, so that Make, which runs for each record, only uses
  // the stored spots. The type letter asked for has to agree with the Put call that later writes
  // the field, such as 'L' with PutInt32 and '$' with PutCurrency.
  AccountMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        no_(l.Field("Account No", 'C')),
        customer_(l.Field("Customer No", 'C')),
        property_(l.Field("Property Id", 'C')),
        status_(l.Field("Status", 'C')),
        cycle_(l.Field("Billing Cycle", 'I')),
        opened_(l.Field("Opened", 'L')),
        closed_(l.Field("Closed", 'L')),
        balance_(l.Field("Balance", '$')),
        lastPay_(l.Field("Last Payment", '$')),
        lastPayDate_(l.Field("Last Pay Date", 'L')),
        budget_(l.Field("Budget Amount", '$')),
        route_(l.Field("Route", 'C')) {}

  void Make(int64_t a, char* rec) override {
    DemoRandom r(scale_.seed, stream::kAccount, static_cast<uint64_t>(a));
    const AccountFacts facts = FactsOfAccount(scale_, a);
    PutText(rec, no_, AccountNo(scale_, a).view());
    PutText(rec, customer_, CustomerNo(a).view());
    PutText(rec, property_, PropertyId(a).view());
    // One draw settles the status: 0 to 3 gives C, 4 to 8 gives F and the rest A. Only C accounts
    // get a closing date; for the others that field is left as the caller passed it.
    const int64_t pick = r.Below(100);
    const bool closed = pick < 4;
    PutText(rec, status_, closed ? "C"sv : pick < 9 ? "F"sv : "A"sv);
    PutInt16(rec, cycle_, static_cast<int16_t>(facts.cycle));
    const int32_t opened = DayBetween(r, 1988, 2025);
    PutInt32(rec, opened_, DateOfDay(opened));
    if (closed)
      PutInt32(rec, closed_, DateOfDay(opened + static_cast<int32_t>(r.Between(30, 3000))));
    // The money fields come from the account's last invoice, so the two files agree. A negative
    // number means there is no invoice, and balance, last payment and its date are then not
    // written.
    const int64_t last = LastInvoiceOf(scale_, a);
    if (last >= 0) {
      const InvoiceFacts bill = FactsOfInvoice(scale_, last);
      PutCurrency(rec, balance_, bill.due);
      PutCurrency(rec, lastPay_, bill.payments);
      if (bill.payments != 0) {
        // Counts back 3 to 20 days from day 2 * cycle of month 1 + bill.month: for month value 5
        // and cycle 10, from day 20 of month 6.
        PutInt32(rec, lastPayDate_,
                 DateOfDay(DayOfDate(kAsOfYear, 1 + bill.month, 2 * facts.cycle) -
                           static_cast<int32_t>(r.Between(3, 20))));
      }
    }
    if (r.Percent(10)) PutCurrency(rec, budget_, Cents(r.Between(45, 140) * 100));
    // The last two digits step every 12 accounts and wrap after 1200: account 1234 in cycle 7
    // gives 1234 / 12 = 102, then 2, so RT0702.
    PutFormat(rec, route_, "RT%02d%02d", facts.cycle, static_cast<int>(a / 12 % 100));
  }

 private:
  DemoScale scale_;
  FieldSpot no_, customer_, property_, status_, cycle_, opened_, closed_, balance_, lastPay_,
      lastPayDate_, budget_, route_;
};

// Makes two ACNTRATE records for each account, one for service 0 and one for service 1: record 7
// is account 3, service 1. Both take their rate from the same account facts, so they share a rate
// class.
class AccountRateMaker : public RecordMaker {
 public:
  AccountRateMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        account_(l.Field("Account No", 'C')),
        service_(l.Field("Service", 'C')),
        rate_(l.Field("Rate Code", 'C')),
        multiplier_(l.Field("Multiplier", 'S')),
        units_(l.Field("Units", 'I')),
        effective_(l.Field("Effective", 'L')),
        discount_(l.Field("Discount", 'N')) {}

  void Make(int64_t j, char* rec) override {
    DemoRandom r(scale_.seed, stream::kAccountRate, static_cast<uint64_t>(j));
    const int64_t a = j / 2;
    const int service = static_cast<int>(j % 2);
    PutText(rec, account_, AccountNo(scale_, a).view());
    PutText(rec, service_, ServiceCode(service));
    PutText(rec, rate_,
            RateCode(RateOf(scale_, service, FactsOfAccount(scale_, a).rateClass)).view());
    PutSingle(rec, multiplier_, r.Percent(5) ? 0.5f : 1.0f);
    // The second draw happens only when the 8 percent test succeeds, so the date and discount that
    // follow depend on which way it went.
    PutInt16(rec, units_, static_cast<int16_t>(r.Percent(8) ? r.Between(2, 6) : 1));
    PutInt32(rec, effective_, DateOfDay(DayBetween(r, 2015, 2025)));
    PutDouble(rec, discount_, r.Percent(6) ? 0.10 : 0.0);
  }

 private:
  DemoScale scale_;
  FieldSpot account_, service_, rate_, multiplier_, units_, effective_, discount_;
};

// Makes one meter per account, using the same number for both, so the account's facts and last
// invoice can be looked up directly from the meter's number.
class MeterMaker : public RecordMaker {
 public:
  MeterMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        no_(l.Field("Meter No", 'C')),
        account_(l.Field("Account No", 'C')),
        service_(l.Field("Service", 'C')),
        make_(l.Field("Make", 'C')),
        size_(l.Field("Size", 'C')),
        dials_(l.Field("Dials", 'I')),
        installed_(l.Field("Installed", 'L')),
        last_(l.Field("Last Reading", 'L')),
        prior_(l.Field("Prior Reading", 'L')),
        readDate_(l.Field("Read Date", 'L')),
        average_(l.Field("Average Use", 'N')),
        location_(l.Field("Location", 'C')) {}

  void Make(int64_t m, char* rec) override {
    DemoRandom r(scale_.seed, stream::kMeter, static_cast<uint64_t>(m));
    const AccountFacts facts = FactsOfAccount(scale_, m);
    PutText(rec, no_, MeterNo(m).view());
    PutText(rec, account_, AccountNo(scale_, m).view());
    PutText(rec, service_, ServiceCode(facts.rateClass == 5 ? 4 : 0));
    PutText(rec, make_, r.Pick(MeterMakes()));
    const Words sizes = MeterSizes();
    // Class 0 picks from the first six sizes and the other classes from indices 4 to 9, so the
    // ranges overlap and the list must reach index 9.
    PutText(rec, size_,
            facts.rateClass == 0 ? sizes[static_cast<size_t>(r.Below(6))]
                                 : sizes[static_cast<size_t>(r.Between(4, 9))]);
    PutInt16(rec, dials_, static_cast<int16_t>(r.Between(4, 6)));
    PutInt32(rec, installed_, DateOfDay(DayBetween(r, 1995, 2025)));
    const int64_t last = LastInvoiceOf(scale_, m);
    // Usage is that of the first line of the last invoice, which keeps readings and bill in step;
    // a random figure stands in when the account has no invoice.
    const int32_t usage = last >= 0 ? FactsOfInvoice(scale_, last).lines[0].usage
                                    : static_cast<int32_t>(r.Between(0, 9000));
    const auto prior = static_cast<int32_t>(r.Below(1000000));
    PutInt32(rec, prior_, prior);
    // The reading rolls over at a million like a counter: 999900 plus a usage of 250 is stored as
    // 150, below the prior reading.
    PutInt32(rec, last_, (prior + usage) % 1000000);
    PutInt32(rec, readDate_, DateOfDay(DayOfDate(kAsOfYear, kAsOfMonth, 2 * facts.cycle) - 3));
    PutDouble(rec, average_, usage / 30.0);
    PutText(rec, location_, r.Pick(MeterPlaces()));
  }

 private:
  DemoScale scale_;
  FieldSpot no_, account_, service_, make_, size_, dials_, installed_, last_, prior_, readDate_,
      average_, location_;
};

}  // namespace

// Null tells the caller that the name is none of these three. The makers copy the scale and keep
// field spots, not the layout reference.
std::unique_ptr<RecordMaker> MakeAccountFileMaker(std::string_view name, const DemoLayout& layout,
                                                  const DemoScale& scale) {
  if (name == "ACCOUNTS") return std::make_unique<AccountMaker>(layout, scale);
  if (name == "ACNTRATE") return std::make_unique<AccountRateMaker>(layout, scale);
  if (name == "METERS") return std::make_unique<MeterMaker>(layout, scale);
  return nullptr;
}

}  // namespace hv::tool
