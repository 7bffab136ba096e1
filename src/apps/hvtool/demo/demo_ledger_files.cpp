// Record makers of what follows from the invoices: INVCHIST, INVCRATE and
// the general-ledger postings of HV2GL.
#include "apps/hvtool/demo/demo_files.h"
#include "apps/hvtool/demo/demo_random.h"

namespace hv::tool {
namespace {

using namespace std::string_view_literals;

// Writes one payment-history record per invoice. How much was paid is drawn here and is separate
// from the payments in InvoiceFacts, which count against the previous balance.
class HistoryMaker : public RecordMaker {
 public:
  HistoryMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        account_(l.Field("Account No", 'C')),
        billDate_(l.Field("Bill Date", 'L')),
        invoice_(l.Field("Invoice No", 'C')),
        billed_(l.Field("Amount Billed", '$')),
        paid_(l.Field("Amount Paid", '$')),
        usage_(l.Field("Consumption", 'L')),
        days_(l.Field("Days", 'I')),
        daily_(l.Field("Average Daily", 'S')),
        full_(l.Field("Paid In Full", 'C')) {}

  void Make(int64_t v, char* rec) override {
    const InvoiceFacts bill = FactsOfInvoice(scale_, v);
    // A stream of its own keeps these draws apart from those that made the bill, so changing one
    // leaves the other's numbers alone.
    DemoRandom r(scale_.seed, stream::kHistory, static_cast<uint64_t>(v));
    const int64_t pick = r.Below(100);
    // 80 in 100 bills are paid in full, 12 by half and 8 not at all. Dividing and multiplying by
    // 100 cuts the half to whole cents: 733500 (73.35) halves to 366750 and becomes 366700
    // (36.67).
    const int64_t paid = pick < 80 ? bill.charges : pick < 92 ? bill.charges / 2 / 100 * 100 : 0;
    PutText(rec, account_, AccountNo(scale_, bill.account).view());
    PutInt32(rec, billDate_, bill.billDate);
    PutText(rec, invoice_, InvoiceNo(v).view());
    PutCurrency(rec, billed_, bill.charges);
    PutCurrency(rec, paid_, paid);
    PutInt32(rec, usage_, bill.lines[0].usage);
    PutInt16(rec, days_, static_cast<int16_t>(bill.days));
    PutSingle(rec, daily_, static_cast<float>(bill.lines[0].usage) / static_cast<float>(bill.days));
    PutText(rec, full_, paid >= bill.charges ? "Y"sv : "N"sv);
  }

 private:
  DemoScale scale_;
  FieldSpot account_, billDate_, invoice_, billed_, paid_, usage_, days_, daily_, full_;
};

// Writes the water and sewer lines of each invoice as two consecutive records, leaving out the
// service charge: record 5 is v = 2, n = 1.
class InvoiceRateMaker : public RecordMaker {
 public:
  InvoiceRateMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        invoice_(l.Field("Invoice No", 'C')),
        rate_(l.Field("Rate Code", 'C')),
        service_(l.Field("Service", 'C')),
        units_(l.Field("Units Billed", 'L')),
        applied_(l.Field("Rate Applied", 'N')),
        charge_(l.Field("Charge", '$')),
        taxable_(l.Field("Taxable", 'C')) {}

  void Make(int64_t j, char* rec) override {
    const int64_t v = j / kMeteredLines;
    const int n = static_cast<int>(j % kMeteredLines);
    const InvoiceFacts bill = FactsOfInvoice(scale_, v);
    const LineFacts& line = bill.lines[n];
    PutText(rec, invoice_, InvoiceNo(v).view());
    PutText(rec, rate_, RateCodeOfLine(scale_, bill, n).view());
    PutText(rec, service_, ServiceCode(line.service));
    PutInt32(rec, units_, line.usage);
    // This is the rate of the first tier, so units times rate gives the charge only up to 3000
    // gallons: 5000 gallons of water cost 34.20, not 31.00.
    PutDouble(rec, applied_, line.price);
    PutCurrency(rec, charge_, line.amount);
    PutText(rec, taxable_, line.tax != 0 ? "Y"sv : "N"sv);
  }

 private:
  DemoScale scale_;
  FieldSpot invoice_, rate_, service_, units_, applied_, charge_, taxable_;
};

// Postings in pairs: the receivable debited, the service's revenue credited.
class LedgerMaker : public RecordMaker {
 public:
  // Must stay even: a pair takes two consecutive entries, and an odd size would split one between
  // batches.
  static constexpr int64_t kEntriesPerBatch = 200;

  LedgerMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        batch_(l.Field("Batch No", 'C')),
        entry_(l.Field("Entry No", 'L')),
        date_(l.Field("Post Date", 'L')),
        account_(l.Field("GL Account", 'C')),
        fund_(l.Field("Fund", 'C')),
        debit_(l.Field("Debit", '$')),
        credit_(l.Field("Credit", '$')),
        source_(l.Field("Source", 'C')),
        reference_(l.Field("Reference", 'C')) {}

  void Make(int64_t j, char* rec) override {
    // Record 401 falls in batch index 2 as entry 2 and is the credit of invoice 200; record 400 is
    // its debit.
    const int64_t b = j / kEntriesPerBatch;
    const int64_t v = j / 2;
    const InvoiceFacts bill = FactsOfInvoice(scale_, v);
    const bool debit = j % 2 == 0;
    PutText(rec, batch_, BatchNo(b).view());
    PutInt32(rec, entry_, static_cast<int32_t>(j % kEntriesPerBatch + 1));
    PutInt32(rec, date_, bill.billDate);
    constexpr std::string_view kFunds[] = {"0200"sv, "0300"sv, "0100"sv};
    // Chosen from the invoice, not the record, so both halves of a pair post to the same fund.
    const size_t fund = static_cast<size_t>(v % 3);
    PutText(rec, fund_, kFunds[fund]);
    PutFormat(rec, account_, "%.2s-%s-000", kFunds[fund].data(), debit ? "1210" : "4110");
    // Just one side is filled; the other keeps the value of the empty record. Both records carry
    // the same charges, tax included, so the pair balances.
    PutCurrency(rec, debit ? debit_ : credit_, bill.charges);
    PutText(rec, source_, "UB");
    const Code invoice = InvoiceNo(v);
    PutFormat(rec, reference_, "%.*s %s", static_cast<int>(invoice.size), invoice.text,
              debit ? "receivable" : "billed revenue");
  }

 private:
  DemoScale scale_;
  FieldSpot batch_, entry_, date_, account_, fund_, debit_, credit_, source_, reference_;
};

}  // namespace

std::unique_ptr<RecordMaker> MakeLedgerFileMaker(std::string_view name, const DemoLayout& layout,
                                                 const DemoScale& scale) {
  if (name == "INVCHIST") return std::make_unique<HistoryMaker>(layout, scale);
  if (name == "INVCRATE") return std::make_unique<InvoiceRateMaker>(layout, scale);
  if (name == "HV2GL") return std::make_unique<LedgerMaker>(layout, scale);
  return nullptr;
}

}  // namespace hv::tool
