// Record makers of the rate tables: RATES, RATEDTL, RATELBL and RATECLS.
// Rate r is for service r mod 5 and rate class (r div 5) mod 6; the first
// thirty rates and the first six classes carry the names people know.
#include "apps/hvtool/demo/demo_files.h"
#include "apps/hvtool/demo/demo_random.h"

namespace hv::tool {
namespace {

using namespace std::string_view_literals;

// The three arrays run in parallel, indexed by step. Both ends of a block belong to it, so each
// block starts one unit above the end of the one before: 3001 follows 3000 and 20001 follows
// 20000. Change a limit in both arrays, or the blocks overlap or leave a gap.
constexpr int kStepsPerRate = 3;
constexpr int32_t kStepFrom[kStepsPerRate] = {0, 3001, 20001};
constexpr int32_t kStepTo[kStepsPerRate] = {3000, 20000, 9999999};
constexpr double kStepRate[kStepsPerRate] = {0.0062, 0.0078, 0.0071};

bool Taxed(int64_t cls) { return cls == 1 || cls == 2; }

// "Water - Residential", or the service and the class's code.
void PutRateName(char* rec, FieldSpot field, const DemoScale& scale, int64_t r) {
  const std::string_view service = ServiceName(static_cast<int>(r % kServices));
  const int64_t cls = ClassOfRate(scale, r);
  const std::string_view name = ClassName(static_cast<int>(cls));
  // While the quotient is below kNamedClasses, service and class name tell the rates apart. From r
  // = 30 (30 / 5 = 6) the pairs come round again, so part of the rate code is added to keep the
  // descriptions different.
  if (r / kServices < kNamedClasses) {
    PutFormat(rec, field, "%.*s - %.*s", static_cast<int>(service.size()), service.data(),
              static_cast<int>(name.size()), name.data());
  } else {
    const Code code = RateCode(r);
    // The views are not sure to end in a zero byte, so each is passed with its length as the
    // precision. The last one prints at most four characters of the code, from its third on.
    PutFormat(rec, field, "%.*s - %.*s schedule %.*s", static_cast<int>(service.size()),
              service.data(), static_cast<int>(name.size()), name.data(), 4, code.text + 2);
  }
}

class RateMaker : public RecordMaker {
 public:
  // The places are looked up once here. Field throws when the definition lacks a field or has it
  // with another type, so an unfit definition is refused before a record is made.
  RateMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        code_(l.Field("Rate Code", 'C')),
        description_(l.Field("Description", 'C')),
        service_(l.Field("Service", 'C')),
        class_(l.Field("Rate Class", 'C')),
        minimum_(l.Field("Minimum Charge", '$')),
        minimumUnits_(l.Field("Minimum Units", 'L')),
        tax_(l.Field("Tax Rate", 'N')),
        effective_(l.Field("Effective", 'L')),
        active_(l.Field("Active", 'C')) {}

  void Make(int64_t r, char* rec) override {
    // The generator starts afresh from seed, stream and record number, so record r does not depend
    // on the records made before it. The draws below are taken in a fixed order; adding or moving
    // one changes the later values for the same seed.
    DemoRandom random(scale_.seed, stream::kRate, static_cast<uint64_t>(r));
    const int64_t cls = ClassOfRate(scale_, r);
    PutText(rec, code_, RateCode(r).view());
    PutRateName(rec, description_, scale_, r);
    PutText(rec, service_, ServiceCode(static_cast<int>(r % kServices)));
    PutText(rec, class_, RateClassCode(cls).view());
    // The minimum goes up in steps of 50: a draw of 8 passes 400 to Cents, a draw of 9 passes 450.
    PutCurrency(rec, minimum_, Cents(random.Between(8, 60) * 50));
    PutInt32(rec, minimumUnits_, static_cast<int32_t>(random.Between(0, 4) * 500));
    PutDouble(rec, tax_, Taxed(cls) ? 0.04 : 0.0);
    // The first of a month from January to June 2025, by r % 6: rate 8 gives 2, hence 1 March.
    PutInt32(rec, effective_, DateOfDay(DayOfDate(2025, 1 + static_cast<int>(r % 6), 1)));
    PutText(rec, active_, random.Percent(95) ? "Y"sv : "N"sv);
  }

 private:
  DemoScale scale_;
  FieldSpot code_, description_, service_, class_, minimum_, minimumUnits_, tax_, effective_,
      active_;
};

class RateStepMaker : public RecordMaker {
 public:
  RateStepMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        code_(l.Field("Rate Code", 'C')),
        step_(l.Field("Step No", 'I')),
        from_(l.Field("Block From", 'L')),
        to_(l.Field("Block To", 'L')),
        rate_(l.Field("Unit Rate", 'N')),
        fixed_(l.Field("Fixed Charge", '$')) {}

  void Make(int64_t j, char* rec) override {
    // Each rate takes kStepsPerRate records in a row. Record 7 is step 7 % 3 = 1 of rate 7 / 3 =
    // 2, stored as Step No 2 with the block 3001 to 20000.
    const int step = static_cast<int>(j % kStepsPerRate);
    PutText(rec, code_, RateCode(j / kStepsPerRate).view());
    PutInt16(rec, step_, static_cast<int16_t>(step + 1));
    PutInt32(rec, from_, kStepFrom[step]);
    PutInt32(rec, to_, kStepTo[step]);
    PutDouble(rec, rate_, kStepRate[step]);
    DemoRandom random(scale_.seed, stream::kRateStep, static_cast<uint64_t>(j));
    // The fixed charge goes on the first step alone; the other steps keep the 0 of the cleared
    // record.
    if (step == 0) PutCurrency(rec, fixed_, Cents(random.Between(10, 40) * 125));
  }

 private:
  DemoScale scale_;
  FieldSpot code_, step_, from_, to_, rate_, fixed_;
};

class RateLabelMaker : public RecordMaker {
 public:
  RateLabelMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        code_(l.Field("Rate Code", 'C')),
        label_(l.Field("Label", 'C')),
        order_(l.Field("Print Order", 'I')),
        message_(l.Field("Bill Message", 'C')) {}

  void Make(int64_t r, char* rec) override {
    PutText(rec, code_, RateCode(r).view());
    // PutRateName depends on the scale and r alone, so the label is the same text as the
    // description of rate r in RATES, apart from a cut at the field's length.
    PutRateName(rec, label_, scale_, r);
    PutInt16(rec, order_, static_cast<int16_t>(r % kServices + 1));
    // Indexed by service number, so the order must follow that of the services and there must be
    // an entry for each of them.
    constexpr std::string_view kMessages[] = {
        "Rates adopted by the Board of Water Commissioners"sv,
        "Sewer rents are billed on metered water use"sv,
        "Sanitation includes weekly pickup and recycling"sv,
        "Storm water fee supports drainage maintenance"sv,
        "Irrigation meters are read May through October"sv,
    };
    PutText(rec, message_, kMessages[r % kServices]);
  }

 private:
  DemoScale scale_;
  FieldSpot code_, label_, order_, message_;
};

class RateClassMaker : public RecordMaker {
 public:
  // Takes no scale: a class record follows from its number alone, with no random draw, so it is
  // the same under any seed.
  explicit RateClassMaker(const DemoLayout& l)
      : class_(l.Field("Rate Class", 'C')),
        description_(l.Field("Description", 'C')),
        type_(l.Field("Customer Type", 'C')),
        exempt_(l.Field("Tax Exempt", 'C')),
        deposit_(l.Field("Deposit Reqd", '$')) {}

  void Make(int64_t c, char* rec) override {
    // Classes past the named ones reuse their names and properties in turn: class 8 has kind 8 % 6
    // = 2. The class code in the description then tells them apart.
    const int kind = static_cast<int>(c % kNamedClasses);
    const Code code = RateClassCode(c);
    PutText(rec, class_, code.view());
    const std::string_view name = ClassName(kind);
    if (c < kNamedClasses) {
      PutText(rec, description_, name);
    } else {
      PutFormat(rec, description_, "%.*s contract %.*s", static_cast<int>(name.size()), name.data(),
                static_cast<int>(code.size), code.text);
    }
    PutText(rec, type_, ClassCustomerType(kind));
    // The exempt kinds 3 and 4 are also the ones with a deposit of 0 in the table below, which is
    // indexed by kind too.
    PutText(rec, exempt_, kind == 3 || kind == 4 ? "Y"sv : "N"sv);
    constexpr int64_t kDeposits[kNamedClasses] = {5000, 25000, 100000, 0, 0, 15000};
    PutCurrency(rec, deposit_, Cents(kDeposits[kind]));
  }

 private:
  FieldSpot class_, description_, type_, exempt_, deposit_;
};

}  // namespace

// Null means that the name is none of these four tables. The makers copy the field places and the
// scale and keep no reference to layout.
std::unique_ptr<RecordMaker> MakeRateFileMaker(std::string_view name, const DemoLayout& layout,
                                               const DemoScale& scale) {
  if (name == "RATES") return std::make_unique<RateMaker>(layout, scale);
  if (name == "RATEDTL") return std::make_unique<RateStepMaker>(layout, scale);
  if (name == "RATELBL") return std::make_unique<RateLabelMaker>(layout, scale);
  if (name == "RATECLS") return std::make_unique<RateClassMaker>(layout);
  return nullptr;
}

}  // namespace hv::tool
