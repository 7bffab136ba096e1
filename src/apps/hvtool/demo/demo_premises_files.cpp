// Record makers of the files about the premises and the people billed:
// PROPERTY and CUSTOMER.

#include "apps/hvtool/demo/demo_files.h"
#include "apps/hvtool/demo/demo_random.h"
#include "platform/ascii.h"

namespace hv::tool {
namespace {

using namespace std::string_view_literals;

// Where property p stands; customer p gets its mail there unless told
// otherwise.
struct Address {
  std::string_view street;
  int32_t number = 0;
  int unit = 0;  // apartment number; 0 none
};

// Makes the address from the index with a generator of its own, so PropertyMaker and CustomerMaker
// get the same one for the same index without passing it along. House numbers run from 2 to 241,
// and about 8 in 100 addresses have a unit.
Address AddressOf(const DemoScale& scale, int64_t p) {
  DemoRandom r(scale.seed, stream::kProperty, static_cast<uint64_t>(p));
  Address a;
  a.street = r.Pick(StreetNames());
  a.number = static_cast<int32_t>(r.Between(1, 120) * 2 + (r.Percent(50) ? 1 : 0));
  a.unit = r.Percent(8) ? static_cast<int>(r.Between(1, 12)) : 0;
  return a;
}

class PropertyMaker : public RecordMaker {
 public:
  PropertyMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        id_(l.Field("Property Id", 'C')),
        parcel_(l.Field("Parcel No", 'C')),
        number_(l.Field("Street No", 'L')),
        street_(l.Field("Street Name", 'C')),
        unit_(l.Field("Unit", 'C')),
        city_(l.Field("City", 'C')),
        zone_(l.Field("Zone Code", 'C')),
        lot_(l.Field("Lot Size", 'N')),
        assessed_(l.Field("Assessed Value", '$')),
        built_(l.Field("Year Built", 'I')),
        notes_(l.Field("Notes", 'C')) {}

  void Make(int64_t p, char* rec) override {
    const Address a = AddressOf(scale_, p);
    // AddressOf draws from kProperty with the same index; the 100 added selects another sequence,
    // without which these details would repeat the address's draws.
    DemoRandom r(scale_.seed, stream::kProperty + 100, static_cast<uint64_t>(p));
    PutText(rec, id_, PropertyId(p).view());
    PutFormat(rec, parcel_, "%03d.%02d-%d-%02d", static_cast<int>(r.Between(130, 180)),
              static_cast<int>(r.Between(1, 40)), static_cast<int>(r.Between(1, 9)),
              static_cast<int>(r.Between(1, 99)));
    PutInt32(rec, number_, a.number);
    PutText(rec, street_, a.street);
    // PutText has already placed the name; the loop overwrites the same bytes in capitals and
    // stops at the field's length, so a long name cannot spill into the next field.
    if (p == 4) {
      // Typed in capitals at the counter; the street key ignores case.
      for (size_t i = 0; i < a.street.size() && i < street_.length; ++i)
        rec[street_.offset + i] = AsciiUpper(a.street[i]);
    }
    if (a.unit != 0) PutFormat(rec, unit_, "APT %d", a.unit);
    PutText(rec, city_, kTown);
    // Repeats set the odds, since Pick takes each entry as likely: three of six make about half
    // the properties R-1.
    constexpr std::string_view kZones[] = {"R-1"sv, "R-1"sv, "R-1"sv, "R-2"sv, "C-1"sv, "I-1"sv};
    PutText(rec, zone_, r.Pick(kZones));
    PutDouble(rec, lot_, static_cast<double>(r.Between(7, 150)) / 100.0);  // acres
    // The factor turns thousands into cents: 85 becomes 8500000 cents, which is 85,000.00.
    PutCurrency(rec, assessed_, Cents(r.Between(85, 650) * 100000));
    PutInt16(rec, built_, static_cast<int16_t>(r.Between(1890, 2024)));
    // Records 1 and 2 have fixed notes whatever the seed, one with a line break and one with
    // leading spaces. Notes come last, so skipping their draw shifts no other field.
    if (p == 1) {
      PutText(rec, notes_, "Gate code 4471\r\nDog in back yard");
    } else if (p == 2) {
      PutText(rec, notes_, "   Corner lot, two curb boxes");
    } else if (r.Percent(12)) {
      PutText(rec, notes_, r.Pick(PropertyNotes()));
    }
  }

 private:
  DemoScale scale_;
  FieldSpot id_, parcel_, number_, street_, unit_, city_, zone_, lot_, assessed_, built_, notes_;
};

// Writes CUSTOMER records. Customer c shares its index with account c and property c, so the
// account's class decides between a business and a person, and the mailing address can be the
// property's own.
class CustomerMaker : public RecordMaker {
 public:
  CustomerMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        no_(l.Field("Customer No", 'C')),
        last_(l.Field("Last Name", 'C')),
        first_(l.Field("First Name", 'C')),
        address_(l.Field("Mailing Address", 'C')),
        city_(l.Field("City", 'C')),
        state_(l.Field("State", 'C')),
        zip_(l.Field("Zip Code", 'C')),
        phone_(l.Field("Phone", 'C')),
        since_(l.Field("Customer Since", 'L')),
        credit_(l.Field("Credit Limit", '$')),
        deposit_(l.Field("Deposit Held", '$')) {}

  void Make(int64_t c, char* rec) override {
    DemoRandom r(scale_.seed, stream::kCustomer, static_cast<uint64_t>(c));
    const int cls = FactsOfAccount(scale_, c).rateClass;
    PutText(rec, no_, CustomerNo(c).view());
    // Customer 3 gets a business name even when its class is 0, but its credit limit still goes by
    // the class.
    if (cls != 0 || c == 3) {
      PutText(rec, last_, r.Pick(BusinessNames()));  // a business: no first name
    } else {
      PutText(rec, last_, r.Pick(LastNames()));
      PutText(rec, first_, r.Pick(FirstNames()));
    }
    const Address a = AddressOf(scale_, c);
    const Words towns = Towns();
    size_t town = 0;
    // About 85 in 100 use the property's address, half of the rest a PO Box in the home town, and
    // the others a street elsewhere; only that last case moves town from 0.
    if (r.Percent(85)) {
      const std::string_view street = a.street;
      if (a.unit != 0) {
        PutFormat(rec, address_, "%d %.*s Apt %d", a.number, static_cast<int>(street.size()),
                  street.data(), a.unit);
      } else {
        PutFormat(rec, address_, "%d %.*s", a.number, static_cast<int>(street.size()),
                  street.data());
      }
    } else if (r.Percent(50)) {
      PutFormat(rec, address_, "PO Box %d", static_cast<int>(r.Between(1, 899)));
    } else {
      // Starts at 1 to leave out the home town, so Towns() must hold at least two entries.
      town = static_cast<size_t>(r.Between(1, static_cast<int64_t>(towns.size()) - 1));
      const std::string_view street = r.Pick(StreetNames());
      PutFormat(rec, address_, "%d %.*s", static_cast<int>(r.Between(1, 400)),
                static_cast<int>(street.size()), street.data());
    }
    PutText(rec, city_, towns[town]);
    PutText(rec, state_, kState);
    const int zip = town == 0 ? 12545 : 12500 + static_cast<int>(town) * 3;
    if (r.Percent(30)) {
      PutFormat(rec, zip_, "%05d-%04d", zip, static_cast<int>(r.Between(1000, 9999)));
    } else {
      PutFormat(rec, zip_, "%05d", zip);
    }
    PutFormat(rec, phone_, "(845) 555-%04d", static_cast<int>(r.Between(100, 199)));
    PutInt32(rec, since_, DateOfDay(DayBetween(r, 1985, 2025)));
    constexpr int64_t kCreditLimits[] = {50000, 100000};
    // Class 0 makes no draw, so the deposit below then takes the number the limit would have used.
    // Each record has its own generator, so other records are not affected.
    PutCurrency(rec, credit_, cls == 0 ? 0 : Cents(r.Pick(kCreditLimits)));
    constexpr int64_t kDeposits[] = {0, 0, 0, 5000, 10000, 25000};
    // Three zeros among six entries leave about half the customers without a deposit; the others
    // hold 50.00, 100.00 or 250.00.
    PutCurrency(rec, deposit_, Cents(r.Pick(kDeposits)));
  }

 private:
  DemoScale scale_;
  FieldSpot no_, last_, first_, address_, city_, state_, zip_, phone_, since_, credit_, deposit_;
};

}  // namespace

std::unique_ptr<RecordMaker> MakePremisesFileMaker(std::string_view name, const DemoLayout& layout,
                                                   const DemoScale& scale) {
  if (name == "PROPERTY") return std::make_unique<PropertyMaker>(layout, scale);
  if (name == "CUSTOMER") return std::make_unique<CustomerMaker>(layout, scale);
  return nullptr;
}

}  // namespace hv::tool
